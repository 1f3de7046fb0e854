// The bundled script demo (its own data folder) played headless at fixed frames, against pictures kept in the repository.
// QV_UPDATE_PICTURES=1 writes the pictures afresh (look at them before committing).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/engine.h"
#include "platform/gfx/png_file.h"
#include "tools/render_session.h"

namespace qv {
namespace {

struct Shot {
    const char* name;
    long frame;
    std::vector<int> held;
};

// Pixels may differ by a few levels (rasteriser rounding); a handful may differ more along edges.
constexpr int kLevelTolerance = 12;
constexpr double kMaxOffPixels = 0.004;

void checkShot(const Shot& shot) {
    RenderSessionOptions options;
    options.dataDir = std::string(QV_BIN_DIR) + "/ScriptDemo";
    options.heldKeys = shot.held;
    RenderSession session;
    std::string error;
    ASSERT_TRUE(session.open(options, error)) << "no headless OpenGL: " << error;
    for (long f = 0; f < shot.frame; ++f) ASSERT_TRUE(session.nextFrame()) << f;
    std::uint32_t w = 0, h = 0;
    std::vector<std::uint8_t> got;
    ASSERT_TRUE(session.readFrame(w, h, got));
    const std::string path = std::string(QV_SOURCE_DIR) + "/tests/render/pictures/" + shot.name + ".png";
    if (std::getenv("QV_UPDATE_PICTURES")) {
        ASSERT_TRUE(gfx::writePng(path, w, h, got));
        return;
    }
    std::uint32_t ew = 0, eh = 0;
    std::vector<std::uint8_t> expected;
    ASSERT_TRUE(gfx::readPng(path, ew, eh, expected)) << path;
    ASSERT_EQ(w, ew);
    ASSERT_EQ(h, eh);
    long off = 0;
    for (std::size_t i = 0; i + 3 < got.size(); i += 4) {
        for (int c = 0; c < 3; ++c)
            if (std::abs(int(got[i + c]) - int(expected[i + c])) > kLevelTolerance) {
                ++off;
                break;
            }
    }
    EXPECT_LE(off, static_cast<long>(kMaxOffPixels * w * h)) << shot.name << ": " << off << " pixels differ";
}

TEST(DemoPictures, StandingAndWaving) { checkShot({"demo_stand_060", 60, {}}); }
TEST(DemoPictures, StandingLater) { checkShot({"demo_stand_100", 100, {}}); }
TEST(DemoPictures, WalkingWhileSpaceIsHeld) { checkShot({"demo_walk_050", 50, {0x20}}); }

TEST(DemoPictures, TheFigureMovesBetweenFrames) {
    RenderSessionOptions options;
    options.dataDir = std::string(QV_BIN_DIR) + "/ScriptDemo";
    RenderSession session;
    std::string error;
    ASSERT_TRUE(session.open(options, error)) << "no headless OpenGL: " << error;
    std::vector<std::uint8_t> a, b;
    std::uint32_t w = 0, h = 0;
    for (int f = 0; f < 45; ++f) ASSERT_TRUE(session.nextFrame());
    ASSERT_TRUE(session.readFrame(w, h, a));
    for (int f = 0; f < 15; ++f) ASSERT_TRUE(session.nextFrame());
    ASSERT_TRUE(session.readFrame(w, h, b));
    long changed = 0;
    for (std::size_t i = 0; i < a.size(); i += 4) changed += a[i] != b[i] || a[i + 1] != b[i + 1];
    EXPECT_GT(changed, 500);
    // The model is there and animated, its object was made by the program.
    const EngineState& st = session.engine().state();
    ASSERT_TRUE(st.modelSlots[0]);
    EXPECT_EQ(st.modelSlots[0]->animated, 1);
    EXPECT_TRUE(st.objectSlots[0]);
}

}  // namespace
}  // namespace qv
