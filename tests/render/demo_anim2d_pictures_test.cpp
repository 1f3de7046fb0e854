// The bundled 2D pieces played headless at fixed frames, against pictures kept in the repository:
// Start.ZKA of the StartData folder, and the banner figure on its own. QV_UPDATE_PICTURES=1 writes the
// pictures afresh (look at them before committing).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/engine.h"
#include "tests/render/reference_pictures.h"
#include "tools/commands/render_session.h"
#include "platform/system_services.h"
#include "world/engine_state.h"
#include "world/animation_slot.h"

namespace qv {
namespace {

// Plays the StartData folder to frame 56 and compares that frame with the kept picture; the number
// in the picture's name is the frame.
TEST(DemoAnim2dPictures, StartZkaPlaysTheLayeredCharacter) {
    SystemServices services;
    tools::RenderSessionOptions options;
    // The backends go into the options before a session is opened with them, and services,
    // declared first, outlives that use.
    services.attachTo(options.services.backends);
    options.dataDir = std::string(QV_BIN_DIR) + "/StartData";
    test::expectFrameMatchesPicture("start_character_056", options, 56);
}

TEST(DemoAnim2dPictures, TheBannerBendsOnItsBones) {
    SystemServices services;
    tools::RenderSessionOptions options;
    services.attachTo(options.services.backends);
    options.dataDir = std::string(QV_BIN_DIR) + "/Data";
    // Names the banner's file as the model to show, while the data folder stays the demo's own.
    options.model = std::string(QV_BIN_DIR) + "/Data/Demo/banner.zkb";
    test::expectFrameMatchesPicture("banner_075", options, 75);
}

// Checks the loaded state first, then that the picture moves, so a character that loads but stands
// still fails too.
TEST(DemoAnim2dPictures, TheCharacterIsAnimatedFromStartUp) {
    SystemServices services;
    tools::RenderSessionOptions options;
    services.attachTo(options.services.backends);
    options.dataDir = std::string(QV_BIN_DIR) + "/StartData";
    tools::RenderSession session;
    const Result opened = session.open(options);
    ASSERT_TRUE(opened) << "no headless OpenGL: " << opened.message;
    const EngineState& st = session.engine().state();
    EXPECT_EQ(st.runMode, RunAnimation);
    ASSERT_TRUE(st.animationSlots[0]);
    EXPECT_EQ(st.animationSlots[0]->imageCount(), 4);
    // An image that failed to load would leave its texture null; the message names which one.
    for (const AnimationImage& image : st.animationSlots[0]->images) EXPECT_NE(image.texture, nullptr) << image.name;
    std::vector<std::uint8_t> a, b;
    std::uint32_t w = 0, h = 0;
    // The two pictures are taken 45 and 65 frames after opening, 20 frames apart, so the motion
    // has time to show.
    for (int f = 0; f < 45; ++f) ASSERT_TRUE(session.nextFrame());
    ASSERT_TRUE(session.readFrame(w, h, a));
    for (int f = 0; f < 20; ++f) ASSERT_TRUE(session.nextFrame());
    ASSERT_TRUE(session.readFrame(w, h, b));
    long changed = 0;
    // Adds one for a pixel whose red or green differs at all; blue is not compared. More than 500
    // such pixels count as movement.
    for (std::size_t i = 0; i < a.size(); i += 4) changed += a[i] != b[i] || a[i + 1] != b[i + 1];
    EXPECT_GT(changed, 500);
}

}  // namespace
}  // namespace qv
