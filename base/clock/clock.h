#pragma once
// The multimedia timer as the engine sees it: milliseconds in a 32-bit counter that wraps.
#include <cstdint>

namespace qv {

class Clock {
public:
    virtual ~Clock() = default;
    // Current timer value in milliseconds, 0 <= value < 2^32.
    virtual double nowMs() = 0;
    // End of one main-loop pass: the real clock sleeps 1 ms, the fixed clock advances its step.
    virtual void endPass() = 0;
    // A blocking wait (the lost device's 100 ms); the fixed clock does not wait.
    virtual void sleepMs(std::uint32_t ms) = 0;
};

// Reads the system's monotonic time as the 32-bit millisecond counter did (it wraps after 49.7 days).
class RealClock final : public Clock {
public:
    double nowMs() override;
    void endPass() override;
    void sleepMs(std::uint32_t ms) override;
};

// Advances a set number of milliseconds per main-loop pass, so headless runs repeat exactly.
class FixedClock final : public Clock {
public:
    explicit FixedClock(double stepMs, double startMs = 0) : step_(stepMs), now_(startMs) {}
    double nowMs() override { return now_; }
    void endPass() override { advance(step_); }
    void sleepMs(std::uint32_t) override {}
    void advance(double ms);
    void set(double ms) { now_ = ms; }

private:
    double step_;
    double now_;
};

}  // namespace qv
