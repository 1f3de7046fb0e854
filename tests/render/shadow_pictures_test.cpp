// Each shadow kind and the outline drawn headless over a floor, from a movie whose items set the draw
// style as content does, against pictures kept in the repository. QV_UPDATE_PICTURES=1 writes the
// pictures afresh (look at them before committing).
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

#include "core/engine.h"
#include "platform/fs/safe_write.h"
#include "platform/gfx/png_file.h"
#include "tests/render/reference_pictures.h"
#include "tools/demo/demo_shapes.h"
#include "tools/writers/image_writers.h"
#include "tools/commands/render_session.h"
#include "tools/writers/zkp_writer.h"
#include "tools/writers/zkv_writer.h"
#include "world/model_slot.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

ZkvItemRecord modelItem(const char* file, std::int32_t style, MovieKey key) {
    ZkvItemRecord r;
    r.name = r.trailerName = "model";
    r.kind = MovieModel;
    r.keys = {key};
    r.fileName = file;
    r.style = r.trailerStyle = style;
    return r;
}

// A data folder whose Movie.ZKV shows a box of draw style `style` standing (or, `raised`, floating
// tilted) over a floor, seen from the front and above; the box draws its outline when `outlined`. With
// `tiltedInModel` the box floats and tilts within its own model, its object standing on the floor.
fs::path shadowScene(const std::string& name, std::int32_t style, bool raised, bool outlined,
                     bool tiltedInModel = false) {
    const fs::path dir = fs::path(std::getenv("QV_TEST_TMP") ? std::getenv("QV_TEST_TMP") : "/tmp") / ("shadow-" + name);
    fs::remove_all(dir);
    fs::create_directories(dir / "System");
    std::string png;
    EXPECT_TRUE(gfx::encodePng(64, 64, tools::blobShadowPicture(64), png));
    EXPECT_TRUE(writeFileSafely((dir / "System" / "shadow2d.png").string(), png));
    int w = 0, h = 0;
    const auto texels = tools::floorTexture(w, h);
    EXPECT_TRUE(writeFileSafely((dir / "floor.zki").string(), tools::writeZki(w, h, texels)));
    auto floor = std::make_unique<ModelSlot>();
    tools::buildFloor(*floor, 8.0f, -0.05f, "floor.zki");
    EXPECT_TRUE(tools::writeZkpFile(*floor, 2006000, (dir / "floor.zkp").string()));
    auto box = std::make_unique<ModelSlot>();
    const float colour[3] = {200, 120, 60};
    if (tiltedInModel) tools::buildTiltedBox(*box, 2.0f, 3.0f, 35.0f, colour);
    else tools::buildBox(*box, 2.0f, colour);
    box->simplePass = outlined ? 1 : 0;
    box->simplePassInflation = 2.0f;
    EXPECT_TRUE(tools::writeZkpFile(*box, 2006000, (dir / "box.zkp").string()));

    ZkvFile movie;
    movie.frameCount = 60;
    ZkvItemRecord camera;
    camera.name = camera.trailerName = "camera";
    camera.kind = MovieCamera;
    MovieKey eye = tools::neutralMovieKey(0);
    eye.position[0] = 3, eye.position[1] = 6, eye.position[2] = -9 * 2.0f;  // the player halves z
    eye.target[1] = 0.5f;
    camera.keys = {eye};
    movie.items.push_back(camera);
    movie.items.push_back(modelItem("floor.zkp", 0, tools::neutralMovieKey(0)));
    MovieKey place = tools::neutralMovieKey(0);
    for (float& s : place.scale) s = 0.4f;
    if (raised) {
        place.position[1] = 1.2f;
        const float a = 0.6f / 2;  // tilted about x and z
        place.quaternion[0] = std::sin(a) * 0.7071f, place.quaternion[2] = std::sin(a) * 0.7071f;
        place.quaternion[3] = std::cos(a);
    }
    movie.items.push_back(modelItem("box.zkp", style, place));
    EXPECT_TRUE(writeFileSafely((dir / "Movie.ZKV").string(), tools::writeZkv(movie)));
    return dir;
}

tools::RenderSessionOptions sceneOptions(const fs::path& dir, bool stencil) {
    tools::RenderSessionOptions options;
    options.dataDir = dir.string();
    options.stencilShadows = stencil;
    return options;
}

constexpr long kFrame = 30;

TEST(ShadowPictures, BlobShadowsOfBothStyles) {
    for (DrawStyle style : {DrawStyle::BlobShadow, DrawStyle::BlobShadowToo}) {
        SCOPED_TRACE(storedValue(style));
        const fs::path dir = shadowScene("blob", storedValue(style), false, false);
        test::expectFrameMatchesPicture("shadow_blob", sceneOptions(dir, false), kFrame);
    }
}

TEST(ShadowPictures, FlattenedShadowsOfBothStyles) {
    for (DrawStyle style : {DrawStyle::FlatShadow, DrawStyle::FlatShadowToo}) {
        SCOPED_TRACE(storedValue(style));
        const fs::path dir = shadowScene("flat", storedValue(style), false, false, true);
        test::expectFrameMatchesPicture("shadow_flat", sceneOptions(dir, false), kFrame);
    }
}

TEST(ShadowPictures, StencilVolumesDarkenTheFloorOnlyWithTheSettingOn) {
    const fs::path dir = shadowScene("volume", storedValue(DrawStyle::ShadowVolume), true, false);
    test::expectFrameMatchesPicture("shadow_volume", sceneOptions(dir, true), kFrame);
    // Without stencil shadows the same scene draws no shadow at all: the plain box.
    const fs::path plain = shadowScene("plain", storedValue(DrawStyle::Plain), true, false);
    test::expectFrameMatchesPicture("shadow_none", sceneOptions(plain, false), kFrame);
    test::expectFrameMatchesPicture("shadow_none", sceneOptions(dir, false), kFrame);
}

TEST(ShadowPictures, TheOutlineRimsTheBox) {
    const fs::path dir = shadowScene("outline", storedValue(DrawStyle::Plain), true, true);
    test::expectFrameMatchesPicture("shadow_outline", sceneOptions(dir, false), kFrame);
}

}  // namespace
}  // namespace qv
