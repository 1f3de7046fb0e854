// The curved ball (display mode 5) and the raised ground (shading type 7) of the demo, each alone in a
// small movie played headless, against pictures kept in the repository; and each against its plain self,
// so a picture made while the curved or displaced drawing was missing cannot pass.
// QV_UPDATE_PICTURES=1 writes the pictures afresh (look at them before committing).
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "movie/zkv_file.h"
#include "tests/render/reference_pictures.h"
#include "tests/support/temp_folder.h"
#include "core/engine.h"
#include "tools/demo/demo_surfaces.h"
#include "tools/writers/image_writers.h"
#include "tools/commands/render_session.h"
#include "tools/writers/zkp_writer.h"
#include "tools/writers/zkv_writer.h"
#include "world/model_slot.h"
#include "platform/system_services.h"
#include "world/engine_state.h"

namespace qv {
namespace {

constexpr long kFrame = 30;

enum class Surface { Ball, FlatBall, Ground, PlainGround };

ZkvItemRecord itemOf(std::int32_t kind, std::vector<MovieKey> keys, const char* file = "") {
    ZkvItemRecord r;
    r.name = r.trailerName = "item";
    r.kind = kind;
    r.keys = std::move(keys);
    r.fileName = file;
    return r;
}

// A data folder whose Movie.ZKV shows one surface from a camera above and in front of it.
std::string folderWith(Surface surface) {
    const std::filesystem::path dir = test::makeTempFolder("surface-" + std::to_string(static_cast<int>(surface)));
    auto model = std::make_unique<ModelSlot>();
    const bool ball = surface == Surface::Ball || surface == Surface::FlatBall;
    if (ball) {
        tools::buildCurvedBall(*model);
        if (surface == Surface::FlatBall) model->groups[0].displayMode = DisplayMode::Smooth;
    } else {
        tools::buildDisplacedGround(*model, "Demo\\height.zki", "Demo\\ground.zki");
        if (surface == Surface::PlainGround) model->displacementTexture = 0;
        int w = 0, h = 0;
        const auto heights = tools::groundHeightMap(w, h);
        test::writeFile(dir / "Demo" / "height.zki", tools::writeZki(w, h, heights));
        const auto colours = tools::groundColours(w, h);
        test::writeFile(dir / "Demo" / "ground.zki", tools::writeZki(w, h, colours));
    }
    std::filesystem::create_directories(dir / "Demo");
    EXPECT_TRUE(tools::writeZkpFile(*model, 2006000, (dir / "Demo" / "surface.zkp").string()).ok());

    ZkvFile movie;
    movie.frameCount = 120;
    movie.items.push_back(itemOf(MovieColour, {tools::neutralMovieKey(0)}));
    MovieKey eye = tools::neutralMovieKey(0);
    const float eyeY = ball ? 1.5f : 3.5f, eyeZ = ball ? -3.2f : -5.0f;
    eye.position[0] = 0.8f, eye.position[1] = eyeY, eye.position[2] = eyeZ * 2.0f;  // z is stored doubled
    eye.target[0] = 0, eye.target[1] = ball ? 0.0f : 0.2f, eye.target[2] = 0;
    movie.items.push_back(itemOf(MovieCamera, {eye}));
    movie.items.push_back(itemOf(MovieModel, {tools::neutralMovieKey(0)}, "Demo\\surface.zkp"));
    test::writeFile(dir / "Movie.ZKV", tools::writeZkv(movie));
    return dir.string();
}

tools::RenderSessionOptions optionsFor(Surface surface) {
    tools::RenderSessionOptions options;
    options.dataDir = folderWith(surface);
    return options;
}

std::vector<std::uint8_t> frameOf(Surface surface) {
    tools::RenderSession session;
    const Result opened = session.open(optionsFor(surface));
    EXPECT_TRUE(opened) << "no headless OpenGL: " << opened.message;
    for (long f = 0; f < kFrame; ++f) EXPECT_TRUE(session.nextFrame());
    std::uint32_t w = 0, h = 0;
    std::vector<std::uint8_t> rgba;
    EXPECT_TRUE(session.readFrame(w, h, rgba));
    return rgba;
}

long differingPixels(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
    long n = 0;
    for (std::size_t i = 0; i + 3 < a.size() && i + 3 < b.size(); i += 4)
        for (int c = 0; c < 3; ++c)
            if (std::abs(int(a[i + c]) - int(b[i + c])) > test::kPictureLevelTolerance) {
                ++n;
                break;
            }
    return n;
}

TEST(SurfacePictures, TheCurvedBall) { test::expectFrameMatchesPicture("curved_ball_030", optionsFor(Surface::Ball), kFrame); }

TEST(SurfacePictures, TheDisplacedGround) {
    test::expectFrameMatchesPicture("displaced_ground_030", optionsFor(Surface::Ground), kFrame);
}

TEST(SurfacePictures, EachDiffersFromItsPlainSelf) {
    // The patches round the silhouette and the shading of the twenty faces.
    EXPECT_GT(differingPixels(frameOf(Surface::Ball), frameOf(Surface::FlatBall)), 1500);
    // The hills rise out of the flat ground.
    EXPECT_GT(differingPixels(frameOf(Surface::Ground), frameOf(Surface::PlainGround)), 5000);
}

TEST(SurfacePictures, TheDemoSceneShowsTheBallAndTheRaisedGround) {
    SystemServices services;
    tools::RenderSessionOptions options;
    services.attachTo(options.services.backends);
    options.dataDir = std::string(QV_BIN_DIR) + "/Data";
    tools::RenderSession session;
    const Result opened = session.open(options);
    ASSERT_TRUE(opened) << "no headless OpenGL: " << opened.message;
    for (int f = 0; f < 485; ++f) ASSERT_TRUE(session.nextFrame());
    const EngineState& st = session.engine().state();
    ASSERT_EQ(st.movie.movieName, "Demo\\Scene2.ZKV");
    ASSERT_TRUE(st.modelSlots[6] && st.modelSlots[7]);
    EXPECT_EQ(st.modelSlots[6]->shadingType, ShadingType::Displaced);
    ASSERT_TRUE(st.displacedModels[6]);
    EXPECT_GT(st.displacedModels[6]->faceCount, 64 * 60);
    EXPECT_EQ(st.modelSlots[7]->groups[0].displayMode, DisplayMode::Curved);
    ASSERT_TRUE(st.objectSlots[6] && st.objectSlots[7]);
    EXPECT_NE(st.objectSlots[6]->shown, 0);
    EXPECT_NE(st.objectSlots[7]->shown, 0);
}

}  // namespace
}  // namespace qv
