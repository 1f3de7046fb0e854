// Sixty frames a second in a window on the real clock, whatever the display; fixed-step and headless
// runs unpaced.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "core/engine.h"
#include "base/gfx/recording_device.h"
#include "base/messages.h"
#include "base/window/frame_pacer.h"
#include "tests/support/displayed_window.h"

namespace qv {
namespace {

constexpr double kPeriod = FramePacer::kPeriodMs;

FramePacer pacerWithoutClock() {
    return FramePacer([] { return 0.0; }, [](double) {});
}

TEST(FramePacer, WaitsForTheNextSixtiethOfASecondFromTheFirstPresent) {
    struct Case {
        const char* what;
        std::vector<double> presents;  // times the presents returned
        std::vector<double> waits;
    };
    const Case cases[] = {
        {"the first frame has nothing to wait for", {100}, {0}},
        {"a present 2 ms after the boundary waits the rest of the period", {0, 2}, {0, kPeriod - 2}},
        {"a swap that waited for a 60 Hz retrace itself adds nothing", {0, kPeriod, 2 * kPeriod}, {0, 0, 0}},
        {"a late frame keeps the boundaries: the next waits for the one after", {0, 20, 22}, {0, 0, 2 * kPeriod - 22}},
        {"a frame late by several periods drops them, no burst after", {0, 60, 61, 70}, {0, 0, 4 * kPeriod - 61, 5 * kPeriod - 70}},
        {"waking late does not move the next boundary", {0, 1, kPeriod + 3}, {0, kPeriod - 1, kPeriod - 3}},
        {"a clock that went back starts the boundaries again", {50, 40, 41}, {0, 0, kPeriod - 1}},
    };
    for (const Case& c : cases) {
        FramePacer pacer = pacerWithoutClock();
        for (std::size_t i = 0; i < c.presents.size(); ++i)
            EXPECT_NEAR(pacer.waitAfterPresent(c.presents[i]), c.waits[i], 1e-9) << c.what << ", frame " << i;
    }
}

// A clock the pacer reads and sleeps on; every sleep wakes `overSleepMs` late, as a real one does.
struct FakeTime {
    double now = 5000;
    double overSleepMs = 0;
    FramePacer pacer{[this] { return now; }, [this](double ms) { now += ms + overSleepMs; }};
};

TEST(FramePacer, TenMinutesOfLateWakingDoNotDrift) {
    FakeTime t;
    t.overSleepMs = 0.4;
    t.pacer.pace();  // the first present starts the boundaries
    const double start = t.now;
    const double tenMinutes = 10 * 60 * 1000.0;
    long presents = 0;
    while (t.now - start < tenMinutes - kPeriod / 2) {
        t.now += 3;  // the frame's own work
        t.pacer.pace();
        ++presents;
        // Each wake stays within the oversleep of its boundary.
        ASSERT_GE(t.now, t.pacer.boundary(t.pacer.boundaryIndex()) - 1e-6) << presents;
        ASSERT_LE(t.now, t.pacer.boundary(t.pacer.boundaryIndex()) + t.overSleepMs + 1e-6) << presents;
    }
    EXPECT_NEAR(static_cast<double>(presents), tenMinutes / kPeriod, 2);
    EXPECT_NEAR(t.pacer.boundary(36000) - start, tenMinutes, 1e-6);
}

TEST(FramePacer, SlowFramesLowerThePassRate) {
    struct Case {
        double workMs;
        double passesPerSecond;
    };
    const Case cases[] = {{5, 60}, {20, 50}, {25, 40}, {40, 25}};
    for (const Case& c : cases) {
        FakeTime t;
        const double start = t.now;
        int presents = 0;
        while (t.now - start < 10000) {
            t.now += c.workMs;
            t.pacer.pace();
            ++presents;
        }
        EXPECT_NEAR(presents, c.passesPerSecond * 10, 2) << c.workMs << " ms a frame";
    }
}

// A window that counts how often the engine asks it to pace a frame.
class CountingWindow final : public test::DisplayedWindow {
public:
    void paceFrame() override {
        ++paced;
        if (onPace) onPace();
    }
    int paced = 0;
    std::function<void()> onPace;  // stands for the wait for the display
};

// The real clock's behaviour on a clock the test reads: 1 ms per pass, and every sleep recorded.
class SleepRecordingClock final : public Clock {
public:
    explicit SleepRecordingClock(double startMs) : now_(startMs) {}
    double nowMs() override { return now_; }
    void endPass() override { now_ += 1; }
    void sleepMs(std::uint32_t ms) override {
        now_ += ms;
        sleeps.push_back(ms);
    }
    void advance(double ms) { now_ += ms; }
    std::vector<std::uint32_t> sleeps;

private:
    double now_;
};

TEST(FramePacing, OnlyAWindowOnTheRealClockIsPaced) {
    struct Case {
        const char* what;
        bool headless;
        double fixedStepMs;
        bool paced;
    };
    const Case cases[] = {
        {"a window on the real clock", false, 0, true},
        {"a window with a fixed step", false, 16.667, false},
        {"headless on the real clock", true, 0, false},
        {"headless with a fixed step", true, 16.667, false},
    };
    for (const Case& c : cases) {
        gfx::RecordingDevice device;
        device.setRecording(false);
        CountingWindow window;
        FixedClock clock(16.667);
        RecordingMessageSink messages;
        Platform platform{&device, &window, &clock, &messages, nullptr};
        RuntimeOptions options;
        options.headless = c.headless;
        options.fixedStepMs = c.fixedStepMs;
        Engine engine(platform, options);
        EXPECT_EQ(engine.pacesFrames(), c.paced) << c.what;
        for (int i = 0; i < 5; ++i) engine.runPass();
        ASSERT_EQ(engine.framesRendered(), 5) << c.what;
        EXPECT_EQ(window.paced, c.paced ? 5 : 0) << c.what;
    }
}

TEST(FramePacing, AFrameThatWasNotPresentedIsNotPaced) {
    gfx::RecordingDevice device;
    device.setRecording(false);
    CountingWindow window;
    FixedClock clock(16.667);
    RecordingMessageSink messages;
    Engine engine(Platform{&device, &window, &clock, &messages, nullptr});
    engine.runPass();
    device.loseOnNextPresent();
    engine.runPass();  // the present reports the lost device
    engine.runPass();  // the device stays lost: no frame
    EXPECT_EQ(engine.framesRendered(), 1);
    EXPECT_EQ(window.paced, 1);
}

TEST(FramePacing, APacedFrameWaitsForAStepAboutToComeDue) {
    struct Case {
        const char* what;
        bool fixedStep;
        double displayWaitMs;             // how long the display kept the frame
        std::vector<std::uint32_t> sleeps;  // the waits for the step after it
        long stepsByTheNextPass;
    };
    // The first pass starts a step bank of 0 at t = 1000; one step is earned 16.67 ms later.
    const Case cases[] = {
        {"a step far off is not waited for", false, 10, {}, 0},
        {"a step 1.7 ms off after the next pass's 1 ms is waited for", false, 14, {2}, 1},
        {"a step 0.7 ms off is waited for", false, 15, {1}, 1},
        {"a step already due needs no wait", false, 16, {}, 1},
        {"fixed-step runs do not wait", true, 14, {}, 0},
    };
    for (const Case& c : cases) {
        gfx::RecordingDevice device;
        device.setRecording(false);
        SleepRecordingClock clock(1000);
        CountingWindow window;
        RecordingMessageSink messages;
        RuntimeOptions options;
        options.fixedStepMs = c.fixedStep ? 16.667 : 0;
        Engine engine(Platform{&device, &window, &clock, &messages, nullptr}, options);
        engine.resetClock();
        window.onPace = [&] { clock.advance(c.displayWaitMs); };
        engine.runPass();
        EXPECT_EQ(engine.stepsRun(), 0) << c.what;
        EXPECT_EQ(clock.sleeps, c.sleeps) << c.what;
        engine.runPass();
        EXPECT_EQ(engine.stepsRun(), c.stepsByTheNextPass) << c.what;
    }
}

}  // namespace
}  // namespace qv
