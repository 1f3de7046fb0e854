// A movie in a paced window plays 60 frames a second whatever the display refreshes at.
#include <gtest/gtest.h>

#include <cmath>

#include "base/window/frame_pacer.h"
#include "core/engine.h"
#include "tests/movie/movie_fixture.h"
#include "tests/support/displayed_window.h"

namespace qv::test {
namespace {

// The engine's clock as the real one behaves: 1 ms per pass, sleeps as long as asked.
class PassClock final : public Clock {
public:
    double nowMs() override { return now; }
    void endPass() override { now += 1; }
    void sleepMs(std::uint32_t ms) override { now += ms; }
    double now = 20000;
};

// A window on a display of `refreshHz`: a swap held to the retrace returns at the display's next
// refresh; the window then paces with a FramePacer on the same clock.
class FakeDisplayWindow final : public test::DisplayedWindow {
public:
    FakeDisplayWindow(PassClock& clock, double refreshHz, bool swapWaitsForRetrace, double workMs)
        : clock_(clock), refreshMs_(1000.0 / refreshHz), held_(swapWaitsForRetrace), workMs_(workMs),
          pacer_([this] { return clock_.now; }, [this](double ms) { clock_.now += ms; }) {}
    void paceFrame() override {
        clock_.now += workMs_;
        if (held_) clock_.now = std::ceil(clock_.now / refreshMs_) * refreshMs_;
        pacer_.pace();
    }

private:
    PassClock& clock_;
    double refreshMs_;
    bool held_;
    double workMs_;
    FramePacer pacer_;
};

struct MoviePacing : MovieFixture {};

TEST_F(MoviePacing, TenSecondsShowSixHundredFramesOnEveryDisplay) {
    struct Case {
        const char* what;
        double refreshHz;
        bool swapWaitsForRetrace;
        double workMs;
    };
    const Case cases[] = {
        {"144 Hz, the swap returns at once", 144, false, 2},
        {"144 Hz, the swap waits for the retrace", 144, true, 2},
        {"50 Hz, the swap returns at once", 50, false, 2},
        {"75 Hz, a frame of 9 ms", 75, false, 9},
    };
    write("Movie.ZKV", movieOf(2006060, 5000, {item(5, {keyAt(0, 0, 0, 0), keyAt(4000, 400, 0, 0)})}));
    for (const Case& c : cases) {
        PassClock clock;
        FakeDisplayWindow window(clock, c.refreshHz, c.swapWaitsForRetrace, c.workMs);
        Platform p = engine->platform();
        p.window = &window;
        p.clock = &clock;
        RuntimeOptions options;
        options.dataDir = folder.string();
        Engine viewer(p, options);
        ASSERT_TRUE(viewer.initialise("/nowhere/quorvane").ok()) << c.what;
        viewer.startUp(std::string());
        ASSERT_EQ(viewer.state().movieState, MoviePlaying) << c.what;
        ASSERT_TRUE(viewer.pacesFrames()) << c.what;
        viewer.runPass();
        const int first = viewer.state().movie.currentFrame;
        const double start = clock.now;
        while (clock.now - start < 10000) viewer.runPass();
        EXPECT_NEAR(viewer.state().movie.currentFrame - first, 600, 2) << c.what;
    }
}

}  // namespace
}  // namespace qv::test
