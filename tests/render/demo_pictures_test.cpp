// The bundled script demo (its own data folder) played headless at fixed frames, against pictures kept in the repository.
// QV_UPDATE_PICTURES=1 writes the pictures afresh (look at them before committing).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/engine.h"
#include "platform/gfx/png_file.h"
#include "tests/render/reference_pictures.h"
#include "tools/commands/render_session.h"
#include "platform/system_services.h"
#include "world/engine_state.h"
#include "world/model_slot.h"

namespace qv {
namespace {

struct Shot {
    const char* name;
    long frame;
    std::vector<int> held;
};

void checkShot(const Shot& shot) {
    SystemServices services;
    tools::RenderSessionOptions options;
    services.attachTo(options.services.backends);
    options.dataDir = std::string(QV_BIN_DIR) + "/ScriptDemo";
    options.heldKeys = shot.held;
    test::expectFrameMatchesPicture(shot.name, options, shot.frame);
}

TEST(DemoPictures, StandingAndWaving) { checkShot({"demo_stand_060", 60, {}}); }
TEST(DemoPictures, StandingLater) { checkShot({"demo_stand_100", 100, {}}); }
TEST(DemoPictures, WalkingWhileSpaceIsHeld) { checkShot({"demo_walk_050", 50, {0x20}}); }

TEST(DemoPictures, TheFigureMovesBetweenFrames) {
    SystemServices services;
    tools::RenderSessionOptions options;
    services.attachTo(options.services.backends);
    options.dataDir = std::string(QV_BIN_DIR) + "/ScriptDemo";
    tools::RenderSession session;
    const Result opened = session.open(options);
    ASSERT_TRUE(opened) << "no headless OpenGL: " << opened.message;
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
