// The bundled demo movie played headless: a seek to a frame shows the picture that playing to it shows.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/engine.h"
#include "tools/commands/render_session.h"
#include "platform/system_services.h"
#include "world/engine_state.h"
#include "world/animation_slot.h"
#include "world/flat_model_slot.h"
#include "world/model_slot.h"

namespace qv {
namespace {

// Opens a fresh session at startFrame, steps it the given number of frames and returns the last
// picture as RGBA. The result is empty if a step fails, which callers have to check.
std::vector<std::uint8_t> frameOf(long startFrame, long frames) {
    SystemServices services;
    tools::RenderSessionOptions options;
    services.attachTo(options.services.backends);
    options.dataDir = std::string(QV_BIN_DIR) + "/Data";
    options.startFrame = startFrame;
    tools::RenderSession session;
    const Result opened = session.open(options);
    EXPECT_TRUE(opened) << "no headless OpenGL: " << opened.message;
    for (long f = 0; f < frames; ++f)
        if (!session.nextFrame()) return {};
    // After a seek the first step shows the start frame itself, hence the minus one; from the
    // beginning the first step already leads to frame 1. So frameOf(0, 90) and frameOf(90, 1) both
    // end on frame 90.
    EXPECT_EQ(session.engine().state().movie.currentFrame, startFrame > 0 ? startFrame + frames - 1 : frames);
    std::uint32_t w = 0, h = 0;
    std::vector<std::uint8_t> rgba;
    EXPECT_TRUE(session.readFrame(w, h, rgba));
    return rgba;
}

// Compares the two ways of reaching a frame at three places in the movie, each in its own session
// so that nothing carries over from one to the other.
TEST(DemoMovie, ASeekShowsWhatPlayingThereShows) {
    for (long frame : {90L, 250L, 400L}) {
        const std::vector<std::uint8_t> played = frameOf(0, frame);
        const std::vector<std::uint8_t> sought = frameOf(frame, 1);
        ASSERT_EQ(played.size(), sought.size());
        // Two failed runs would both be empty and pass the size check, so emptiness is tested as
        // well.
        ASSERT_FALSE(played.empty());
        long off = 0;
        for (std::size_t i = 0; i + 3 < played.size(); i += 4)
            for (int c = 0; c < 3; ++c)
                if (std::abs(int(played[i + c]) - int(sought[i + c])) > 12) {
                    // A pixel counts once, at its first channel more than 12 levels apart; without
                    // the break it could count three times.
                    ++off;
                    break;
                }
        // Allows one pixel in 250 to differ: a 640 by 480 picture has 307200 pixels, so up to 1228
        // may be off.
        EXPECT_LE(off, static_cast<long>(played.size() / 4 / 250)) << "frame " << frame << ": " << off << " pixels differ";
    }
}

// Items 6 and 7 of the opening are the 2D character and the banner: loaded into their slots, placed by
// their keys and drawn over the grey background.
TEST(DemoMovie, TheOpeningShowsTheCharacterAndTheBanner) {
    SystemServices services;
    tools::RenderSessionOptions options;
    services.attachTo(options.services.backends);
    options.dataDir = std::string(QV_BIN_DIR) + "/Data";
    tools::RenderSession session;
    const Result opened = session.open(options);
    ASSERT_TRUE(opened) << "no headless OpenGL: " << opened.message;
    // Frame 200 lies after the character's walk, so the positions below are settled values and not
    // points on the way.
    for (int f = 0; f < 200; ++f) ASSERT_TRUE(session.nextFrame());
    const EngineState& st = session.engine().state();
    ASSERT_TRUE(st.animationSlots[6]);
    EXPECT_EQ(st.animationLoaded[6], 1);
    EXPECT_FLOAT_EQ(st.animationSlots[6]->screenX, 100.0f);  // walked in by frame 150, still from 160
    EXPECT_FLOAT_EQ(st.animationSlots[6]->screenY, 330.0f);
    ASSERT_TRUE(st.zkbSlots[7]);
    EXPECT_FLOAT_EQ(st.zkbSlots[7]->displayX, 130.0f);
    EXPECT_FLOAT_EQ(st.zkbSlots[7]->displayY, 150.0f);
    std::uint32_t w = 0, h = 0;
    std::vector<std::uint8_t> rgba;
    ASSERT_TRUE(session.readFrame(w, h, rgba));
    ASSERT_EQ(w, 640u);
    // True when some channel is more than 20 levels from 128, so 108 to 148 still passes for
    // background. Pixels are four bytes in rows of w: (100, 330) starts at byte (330 * 640 + 100)
    // * 4 = 845200.
    const auto notGrey = [&](int x, int y) {
        const std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * w + x) * 4];
        return std::abs(p[0] - 128) > 20 || std::abs(p[1] - 128) > 20 || std::abs(p[2] - 128) > 20;
    };
    // The same point as screenX and screenY above, so it ties the slot's position to what was
    // really drawn.
    EXPECT_TRUE(notGrey(100, 330)) << "no character body at its origin";
    EXPECT_TRUE(notGrey(30, 150)) << "no banner beside its pole";
    // The counter-check: a picture filled with some other colour would satisfy the two checks
    // above but not this one.
    EXPECT_FALSE(notGrey(20, 420)) << "the background below them";
}

TEST(DemoMovie, TheOpeningChainsToTheSceneWhichRepeats) {
    SystemServices services;
    tools::RenderSessionOptions options;
    services.attachTo(options.services.backends);
    options.dataDir = std::string(QV_BIN_DIR) + "/Data";
    tools::RenderSession session;
    const Result opened = session.open(options);
    ASSERT_TRUE(opened) << "no headless OpenGL: " << opened.message;
    // A reference into the running engine, so the checks after each loop read the state as it is
    // by then.
    const EngineState& st = session.engine().state();
    EXPECT_EQ(st.movie.movieName, "Movie.ZKV");
    EXPECT_TRUE(st.movieRepeat);
    // Playing through the 480 frames of the opening is enough for the next movie to have taken
    // over.
    for (int f = 0; f < 480; ++f) ASSERT_TRUE(session.nextFrame());
    EXPECT_EQ(st.movie.movieName, "Demo\\Scene2.ZKV");
    // Long enough for the scene to go round twice; the name checked afterwards shows that it
    // repeats itself and does not return to the opening.
    for (int f = 0; f < 800; ++f) ASSERT_TRUE(session.nextFrame());
    EXPECT_EQ(st.movieState, MoviePlaying);
    EXPECT_EQ(st.movie.movieName, "Demo\\Scene2.ZKV");
    // Of the 1280 frames played, 480 belong to the opening. The other 800 are two rounds of 360
    // and 80 more, so the frame is 80.
    EXPECT_EQ(st.movie.currentFrame, (480 + 800 - 480) % 360);
    ASSERT_TRUE(st.modelSlots[2]);
    EXPECT_EQ(st.modelSlots[2]->currentMotion, 1);  // walking
}

}  // namespace
}  // namespace qv
