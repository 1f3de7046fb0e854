// A known scene played headless through the effect path and through the fixed-function path: a box's
// shadow on the floor where the light sees it, the panel the camera looks at sharp and the far pillars
// blurred, a glow around the white lamp; each path against a picture kept in the repository.
// QV_UPDATE_PICTURES=1 writes the pictures afresh (look at them before committing).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "core/engine.h"
#include "base/math/d3dx_math.h"
#include "tests/render/reference_pictures.h"
#include "tests/support/temp_folder.h"
#include "tools/demo/demo_figure.h"
#include "tools/writers/image_writers.h"
#include "tools/commands/render_session.h"
#include "tools/writers/zkp_writer.h"
#include "world/model_slot.h"
#include "platform/system_services.h"
#include "world/engine_state.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

enum Tile { kFloor = 0, kWhite = 1, kDark = 2, kSand = 3, kBlue = 4 };
constexpr std::uint8_t kTileRgb[5][3] = {{150, 150, 150}, {255, 255, 255}, {40, 40, 44}, {200, 180, 140}, {60, 110, 200}};

const Vec3 kEye{0, 5, -11}, kTarget{0, 1.5f, 0};
const Vec3 kFloatingBox{-4, 2.5f, 2};
const Vec3 kLamp{4, 2, 2};

// The scene is one model (object 0, at the origin, which the effect path's light looks at).
fs::path writeScene() {
    const fs::path data = test::makeTempFolder("effect-scene");
    fs::copy(fs::path(QV_SOURCE_DIR) / "Data" / "System", data / "System", fs::copy_options::recursive);
    std::vector<std::uint8_t> bgra(64 * 64 * 4);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const int tile = (y / 16) * 4 + x / 16;
            const std::uint8_t* c = kTileRgb[tile < 5 ? tile : 0];
            std::uint8_t* p = &bgra[(y * 64 + x) * 4];
            p[0] = c[2], p[1] = c[1], p[2] = c[0], p[3] = 255;
        }
    test::writeFile(data / "scene.zki", tools::writeZki(64, 64, bgra));
    auto m = std::make_unique<ModelSlot>();
    tools::addDemoBox(*m, {{0, -0.1f, 12}, {9, 0.1f, 18}, 0, kFloor});
    tools::addDemoBox(*m, {{0, 1.5f, 0}, {1.2f, 1.2f, 0.1f}, 0, kBlue});   // the panel in focus
    tools::addDemoBox(*m, {kFloatingBox, {0.5f, 0.5f, 0.5f}, 0, kBlue});   // casts the shadow
    tools::addDemoBox(*m, {kLamp, {0.35f, 0.35f, 0.35f}, 0, kWhite});      // glows
    tools::addDemoBox(*m, {{0, 5, 30}, {14, 5, 0.2f}, 0, kSand});          // the far wall
    for (int k = 0; k < 5; ++k) tools::addDemoBox(*m, {{-9.0f + 4.0f * k, 4, 28}, {0.5f, 4, 0.5f}, 0, kDark});
    m->positionCount = m->normalCount = m->colourCount = m->uvCount = static_cast<int>(m->positions.size());
    m->faceCount = static_cast<int>(m->faces.size());
    m->skinnedPositions = m->positions;
    m->smoothNormals = m->normals;
    m->textureCount = 2;
    m->textures[1].inUse = 1;
    m->textures[1].fileName = "scene.zki";
    m->groupCount = 1;
    m->groups[0].textureIndex = 1;
    for (float& c : m->groups[0].colour) c = 255;
    EXPECT_TRUE(tools::writeZkpFile(*m, 2006000, (data / "scene.zkp").string()).ok());
    return data;
}

struct Frame {
    std::uint32_t w = 0, h = 0;
    std::vector<std::uint8_t> rgba;
    double luminance(int x, int y) const {
        x = std::clamp(x, 0, int(w) - 1), y = std::clamp(y, 0, int(h) - 1);
        const std::uint8_t* p = &rgba[(std::size_t(y) * w + x) * 4];
        return 0.3 * p[0] + 0.59 * p[1] + 0.11 * p[2];
    }
    // The mean over a square of 5 x 5 pixels.
    double around(int x, int y) const {
        double sum = 0;
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx) sum += luminance(x + dx, y + dy);
        return sum / 25;
    }
    // The steepest step between neighbours along row y, x0 to x1: how sharp the edges there are.
    double steepest(int y, int x0, int x1) const {
        double most = 0;
        for (int x = x0; x < x1; ++x) most = std::max(most, std::fabs(luminance(x + 1, y) - luminance(x, y)));
        return most;
    }
};

struct Pixel {
    int x, y;
};

// Where a world point lands on the 640 x 480 screen for the camera above.
Pixel onScreen(Vec3 p) {
    const Matrix vp = gfx::MatrixMultiply(gfx::MatrixLookAtLH(kEye, kTarget, Vec3{0, 1, 0}),
                                          gfx::MatrixPerspectiveFovLH(0.785f, 640.0f / 480.0f, 1, 65000));
    const Vec4 c = gfx::Vec4Transform(Vec4{p.x, p.y, p.z, 1}, vp);
    return {int(std::lround((c.x / c.w + 1) * 0.5 * 640)), int(std::lround((1 - c.y / c.w) * 0.5 * 480))};
}

struct EffectPicturesTest : ::testing::Test {
    static inline fs::path data;
    static void SetUpTestSuite() { data = writeScene(); }

    Frame render(bool effects, bool bloom, long frames = 3, const fs::path& folder = {}) {
        SystemServices services;
        tools::RenderSessionOptions options;
        services.attachTo(options.services.backends);
        options.dataDir = folder.empty() ? data.string() : folder.string();
        options.model = (data / "scene.zkp").string();
        options.effects = effects;
        options.bloom = bloom;
        tools::RenderSession session;
        const Result opened = session.open(options);
        Frame f;
        EXPECT_TRUE(opened) << "no headless OpenGL: " << opened.message;
        if (!opened) return f;
        // The camera above, and no fade-in.
        session.engine().setAfterSteps([](Engine& e) {
            e.setTarget(kTarget.x, kTarget.y, kTarget.z);
            e.setEye(kEye.x, kEye.y, kEye.z);
            e.state().fade = 1;
            e.state().fadeSpeed = 0;
            e.setFade(1);
        });
        for (long n = 0; n < frames; ++n) EXPECT_TRUE(session.nextFrame());
        EXPECT_TRUE(session.readFrame(f.w, f.h, f.rgba));
        return f;
    }
};

TEST_F(EffectPicturesTest, TheBoxCastsItsShadowWhereTheLightSeesIt) {
    // The light comes from (-25, 50, -25) away: the box's shadow falls 1.25 units along +x and +z of the
    // point under it.
    const Pixel shadow = onScreen({kFloatingBox.x + 1.25f, 0, kFloatingBox.z + 1.25f});
    const Pixel lit = onScreen({kFloatingBox.x + 1.25f, 0, kFloatingBox.z - 2.5f});
    const Frame effect = render(true, true);
    ASSERT_FALSE(effect.rgba.empty());
    EXPECT_LT(effect.around(shadow.x, shadow.y), 0.75 * effect.around(lit.x, lit.y));
    // Drawn without the effect path the floor there is as light as beside it.
    const Frame plain = render(false, true);
    EXPECT_NEAR(plain.around(shadow.x, shadow.y), plain.around(lit.x, lit.y), 12);
}

TEST_F(EffectPicturesTest, ThePanelInFocusIsSharpAndThePillarsFarBehindAreBlurred) {
    const Frame effect = render(true, false), plain = render(false, false);
    ASSERT_FALSE(effect.rgba.empty());
    const Pixel pillars = onScreen({0, 5, 27.5f});
    const Pixel panelLeft = onScreen({-1.2f, 1.5f, -0.1f});
    const int x0 = onScreen({-9.5f, 5, 27.5f}).x, x1 = onScreen({7.5f, 5, 27.5f}).x;
    const double farPlain = plain.steepest(pillars.y, x0, x1), farEffect = effect.steepest(pillars.y, x0, x1);
    const double nearPlain = plain.steepest(panelLeft.y, panelLeft.x - 6, panelLeft.x + 6);
    const double nearEffect = effect.steepest(panelLeft.y, panelLeft.x - 6, panelLeft.x + 6);
    ASSERT_GT(farPlain, 40) << "the pillars stand out from the wall";
    EXPECT_LT(farEffect, 0.45 * farPlain) << "far pillars not blurred";
    EXPECT_GT(nearEffect, 0.6 * nearPlain) << "the panel in focus blurred";
}

TEST_F(EffectPicturesTest, BloomGlowsAroundTheWhiteLamp) {
    const Frame bloom = render(true, true), none = render(true, false);
    ASSERT_FALSE(bloom.rgba.empty());
    const Pixel lamp = onScreen(kLamp);
    const Pixel edge = onScreen({kLamp.x + 0.35f, kLamp.y, kLamp.z - 0.35f});
    const int ring = std::abs(edge.x - lamp.x) + 6;
    double with = 0, without = 0;
    for (int k = 0; k < 8; ++k) {
        const double a = k * 3.14159265 / 4;
        const int x = lamp.x + int(std::lround(std::cos(a) * ring)), y = lamp.y + int(std::lround(std::sin(a) * ring));
        with += bloom.luminance(x, y) / 8;
        without += none.luminance(x, y) / 8;
    }
    EXPECT_GT(with, without + 12) << "no glow around the lamp";
    // Away from anything bright the two are alike.
    const Pixel floor = onScreen({-6, 0, 8});
    EXPECT_NEAR(bloom.around(floor.x, floor.y), none.around(floor.x, floor.y), 8);
}

TEST_F(EffectPicturesTest, BothPathsMatchTheirPictures) {
    const Frame effect = render(true, true);
    ASSERT_FALSE(effect.rgba.empty());
    test::expectPixelsMatchPicture("effect_scene_on", effect.w, effect.h, effect.rgba);
    const Frame plain = render(false, true);
    test::expectPixelsMatchPicture("effect_scene_off", plain.w, plain.h, plain.rgba);
}

// The effect path's two files in the Direct3D 9 syntax, of our own writing, draw the picture of our own
// format's files (with bloom, so all six techniques run), and an edit of one shows.
TEST_F(EffectPicturesTest, TheDirect3D9VersionsOfThePathsFilesDrawTheSamePicture) {
    const fs::path copy = test::makeTempFolder("effect-scene-hlsl");
    fs::copy(data, copy, fs::copy_options::recursive);
    const fs::path hlsl = fs::path(QV_SOURCE_DIR) / "tests" / "data" / "hlsl";
    for (const char* file : {"HLSL_2D.fx", "HLSL_3D.fx"})
        fs::copy_file(hlsl / file, copy / "System" / file, fs::copy_options::overwrite_existing);
    const Frame translated = render(true, true, 3, copy);
    ASSERT_FALSE(translated.rgba.empty());
    test::expectPixelsMatchPicture("effect_scene_on", translated.w, translated.h, translated.rgba);

    std::ifstream in(hlsl / "HLSL_2D.fx", std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string from = "float edge = 1.0 - 0.35";
    ASSERT_NE(text.find(from), std::string::npos);
    text.replace(text.find(from), from.size(), "float edge = 1.0 - 0.95");
    test::writeFile(copy / "System" / "HLSL_2D.fx", text);
    const Frame edited = render(true, true, 3, copy);
    const Pixel corner{620, 460};  // away from the previews at the left edge
    EXPECT_LT(edited.around(corner.x, corner.y) + 4, translated.around(corner.x, corner.y)) << "the edit does not show";
}

}  // namespace
}  // namespace qv
