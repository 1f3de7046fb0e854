/*
 * Checks how the engine turns elapsed clock time into whole steps, and what a step does to the
 * fade, light, camera and movie state. Time is earned at 0.06 steps per millisecond into a bank; a
 * pass spends the whole part, up to five steps, and carries the fraction. The tests move the clock
 * before running a pass, since a pass measures from the previous one or from the last clock reset.
 */
#include <gtest/gtest.h>

#include "tests/support/engine_fixture.h"
#include "world/engine_state.h"

namespace qv {
namespace {

// An engine on a clock the test moves by hand; no window, no device.
struct ClockedEngine : test::TestServices {
    Engine engine{platform({.device = false, .notices = false})};

    ClockedEngine() : TestServices(0.0, 1000.0) { engine.resetClock(); }
    // One main-loop pass after `ms` milliseconds have gone by.
    void passAfter(double ms) {
        clock.advance(ms);
        engine.runPass();
    }
};

TEST(FrameClock, StepsEarnedFromElapsedTime) {
    struct Case {
        const char* what;
        std::vector<double> passes;
        long steps;
        float bankAfter;
    };
    // At the cap the surplus is dropped, not banked: 500 ms earns 30 steps, runs 5 and leaves 0.
    // Below it the fraction carries over, so 0.6 + 0.6 = 1.2 runs one step and leaves 0.2.
    const Case cases[] = {
        {"10 ms earns 0.6 steps and runs none", {10}, 0, 0.6f},
        {"the next 10 ms runs one step and leaves 0.2", {10, 10}, 1, 0.2f},
        {"500 ms runs exactly 5 steps", {500}, 5, 0.0f},
        {"a long stall is capped at 5 steps", {5000}, 5, 0.0f},
        {"60 passes of 16.667 ms make 60 steps", std::vector<double>(60, 16.667), 60, 0.0f},
    };
    for (const Case& c : cases) {
        ClockedEngine e;
        for (double ms : c.passes) e.passAfter(ms);
        EXPECT_EQ(e.engine.stepsRun(), c.steps) << c.what;
        EXPECT_NEAR(e.engine.state().clock.stepBank, c.bankAfter, 0.01f) << c.what;
        EXPECT_LT(e.engine.state().clock.stepBank, 1.0f) << c.what;
    }
}

TEST(FrameClock, StepLengthIsElapsedTimesPointZeroSix) {
    ClockedEngine e;
    e.passAfter(25);
    EXPECT_FLOAT_EQ(e.engine.state().clock.stepLength, 25 * 0.06f);
}

TEST(FrameClock, TimerWrapGivesNoElapsedTime) {
    ClockedEngine e;
    e.clock.set(4294967290.0);  // 6 ms before the 32-bit counter wraps
    e.engine.resetClock();
    e.clock.advance(20);  // wraps to 14
    ASSERT_LT(e.clock.nowMs(), 100.0);
    e.engine.runPass();
    EXPECT_EQ(e.engine.state().clock.stepLength, 0.0f);
    EXPECT_EQ(e.engine.stepsRun(), 0);
    // The pass after the wrap took 14 as its new base, so 16.68 ms more earns 1.0006 steps and one
    // runs.
    e.passAfter(1000.0 / 60.0 + 0.01);
    EXPECT_EQ(e.engine.stepsRun(), 1);
}

TEST(FrameClock, ResetClockAfterALongLoadForgetsTheLoad) {
    ClockedEngine e;
    e.passAfter(10);
    e.clock.advance(2000);  // a two-second file load
    e.engine.resetClock();
    // The 0.6 banked before the load survives the reset: 0.6 + 0.6 = 1.2 gives the one step, where
    // counting the load would have given five.
    e.passAfter(10);
    EXPECT_NEAR(e.engine.state().clock.stepLength, 0.6f, 1e-5f);
    EXPECT_EQ(e.engine.stepsRun(), 1);
}

TEST(FrameClock, ShowMessageResetsTheClock) {
    ClockedEngine e;
    e.clock.advance(3000);  // the user reads the box for three seconds
    e.engine.showMessage("x");
    e.passAfter(10);
    EXPECT_EQ(e.engine.stepsRun(), 0);
    ASSERT_EQ(e.messages.shown.size(), 1u);
}

TEST(Fade, FadesInOverThirtyFourSteps) {
    ClockedEngine e;
    auto& st = e.engine.state();
    st.fade = 0;
    st.fadeSpeed = 0.03f;
    int steps = 0;
    // Each pass earns 1.00006 steps, so passes and steps agree. After 33 steps the fade is 0.99;
    // the 34th would make 1.02 and is held at 1. The limit of 100 ends the loop if the fade never
    // arrives.
    while (st.fade < 1.0f && steps < 100) {
        e.passAfter(1000.0 / 60.0 + 0.001);
        ++steps;
    }
    EXPECT_EQ(steps, 34);
    EXPECT_EQ(st.fade, 1.0f);
    EXPECT_EQ(st.fadeSpeed, 0.0f);
    EXPECT_EQ(st.renderFade, 1.0f);
}

TEST(Fade, FadingOutStopsAtZero) {
    ClockedEngine e;
    auto& st = e.engine.state();
    st.fade = 0.05f;
    st.fadeSpeed = -0.03f;
    e.passAfter(100);  // six steps
    // The first step leaves 0.02; the second would reach -0.01, so the fade is held at 0 and its
    // speed cleared.
    EXPECT_EQ(st.fade, 0.0f);
    EXPECT_EQ(st.fadeSpeed, 0.0f);
}

TEST(Step, LightIsResetAfterEveryStep) {
    ClockedEngine e;
    auto& st = e.engine.state();
    st.runMode = RunScript;
    e.engine.setLightPosition(1, 2, 3);
    e.engine.setLightColour(0.1f, 0.2f, 0.3f);
    e.engine.step();
    EXPECT_EQ(st.lightPosition.x, -500);
    EXPECT_EQ(st.lightPosition.y, 500);
    EXPECT_EQ(st.lightPosition.z, -500);
    EXPECT_EQ(st.lightColour.x, 1);
    EXPECT_FLOAT_EQ(st.ambient.x, 0.15f);
    EXPECT_EQ(st.clearColour[0], 128);
}

TEST(Step, WithoutAScriptTheDefaultCameraLooksFromThirtySevenAndAHalf) {
    ClockedEngine e;
    e.engine.step();
    const auto& st = e.engine.state();
    EXPECT_FLOAT_EQ(st.eye.z, -37.5f);
    EXPECT_EQ(st.eye.x, 0);
    EXPECT_EQ(st.target.z, 0);
    // The view matrix looks down +z from the eye: a point at the origin lands 37.5 in front.
    EXPECT_FLOAT_EQ(st.view.m[14], 37.5f);
}

TEST(Step, AnEndedMovieGoesIdleOnTheNextStep) {
    ClockedEngine e;
    auto& st = e.engine.state();
    st.movieState = MovieEnded;
    st.runMode = RunMovie;
    e.engine.step();
    EXPECT_EQ(st.movieState, MovieIdle);
    // The change to idle is for an ended movie alone; a playing one must outlast the step.
    st.movieState = MoviePlaying;
    e.engine.step();
    EXPECT_EQ(st.movieState, MoviePlaying);
}

}  // namespace
}  // namespace qv
