/*
 * Both clocks wrap at 2^32 ms: the real one by cutting the steady clock to 32 bits, the fixed one
 * by folding its running sum.
 */
#include "base/clock/clock.h"

#include <chrono>
#include <cmath>
#include <thread>

namespace qv {

namespace {
constexpr double kWrap = 4294967296.0;  // 2^32 ms
}

double RealClock::nowMs() {
    using namespace std::chrono;
    const auto ms = duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    return static_cast<double>(static_cast<std::uint32_t>(ms));
}

void RealClock::endPass() { std::this_thread::sleep_for(std::chrono::milliseconds(1)); }

void RealClock::sleepMs(std::uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

void FixedClock::advance(double ms) {
    now_ += ms;
    // The fraction survives the wrap: 4294967290.5 plus 16 becomes 10.5.
    if (now_ >= kWrap) now_ = std::fmod(now_, kWrap);
}

}  // namespace qv
