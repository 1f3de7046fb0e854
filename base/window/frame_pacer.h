#pragma once
// Sixty passes a second whatever the display refreshes at. Every movie advances one frame per pass and
// was made for 60 of them a second, so a present waits for the next 1/60 s boundary of the engine's own
// clock. Boundaries are counted from the first present, so waking a little late never adds up to drift.
#include <cstdint>
#include <functional>

namespace qv {

class FramePacer {
public:
    static constexpr double kPeriodMs = 1000.0 / 60.0;

    using NowMs = std::function<double()>;
    using SleepMs = std::function<void(double)>;

    FramePacer(NowMs now, SleepMs sleep) : now_(std::move(now)), sleep_(std::move(sleep)) {}

    // After a present: sleeps until the next boundary.
    void pace() {
        const double wait = waitAfterPresent(now_());
        if (wait > 0) sleep_(wait);
    }

    // A present returned at nowMs: how long to wait for the next boundary. A frame late for its
    // boundary waits nothing and the boundaries it missed are dropped, so slow frames lower the pass
    // rate instead of being made up by a burst of short ones.
    double waitAfterPresent(double nowMs) {
        // The first present, or a clock that went back: boundaries start again from here.
        if (!started_ || nowMs < boundary(index_)) {
            started_ = true;
            startMs_ = nowMs;
            index_ = 0;
            return 0;
        }
        const std::int64_t next = index_ + 1;
        if (boundary(next) > nowMs) {
            index_ = next;
            return boundary(next) - nowMs;
        }
        index_ = static_cast<std::int64_t>((nowMs - startMs_) / kPeriodMs);
        return 0;
    }

    // The time of boundary i: the start plus whole periods, never a sum of them.
    double boundary(std::int64_t i) const { return startMs_ + static_cast<double>(i) * kPeriodMs; }
    std::int64_t boundaryIndex() const { return index_; }

private:
    NowMs now_;
    SleepMs sleep_;
    double startMs_ = 0;
    std::int64_t index_ = 0;
    bool started_ = false;
};

}  // namespace qv
