// Frames one display refresh apart in a window on the real clock; fixed-step and headless runs unpaced.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "core/engine.h"
#include "base/gfx/recording_device.h"
#include "base/messages.h"
#include "base/window/frame_pacer.h"

namespace qv {
namespace {

TEST(FramePacer, WaitsOutTheRestOfThePeriodAfterAFastPresent) {
    struct Case {
        const char* what;
        double hz;
        std::vector<double> presents;  // times the presents returned
        std::vector<double> waits;
    };
    const Case cases[] = {
        {"the first frame has nothing to wait for", 60, {100}, {0}},
        {"a present 2 ms after the last frame waits 8 ms at 100 Hz", 100, {0, 2}, {0, 8}},
        {"a swap that waited for the retrace itself adds nothing", 100, {0, 10, 20}, {0, 0, 0}},
        {"a slow frame is not made up by the next", 100, {0, 25, 27}, {0, 0, 8}},
        {"frames count from the end of the wait, not from the present", 100, {0, 1, 12}, {0, 9, 8}},
        {"an unknown refresh rate counts as 60 Hz", 0, {0, 0}, {0, 1000.0 / 60.0}},
        {"a clock that went back waits nothing", 100, {50, 40}, {0, 0}},
    };
    for (const Case& c : cases) {
        FramePacer pacer(c.hz);
        for (std::size_t i = 0; i < c.presents.size(); ++i)
            EXPECT_NEAR(pacer.waitAfterPresent(c.presents[i]), c.waits[i], 1e-9) << c.what << ", frame " << i;
    }
}

// A window that counts how often the engine asks it to pace a frame.
class CountingWindow final : public Window {
public:
    std::optional<WindowEvent> poll() override { return std::nullopt; }
    std::optional<WindowEvent> wait() override { return std::nullopt; }
    void setCaption(const std::string&) override {}
    std::string caption() const override { return {}; }
    void close() override {}
    bool headless() const override { return false; }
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
