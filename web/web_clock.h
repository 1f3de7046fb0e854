#pragma once
// The page's clock: the browser's monotonic time as the 32-bit millisecond counter. A page cannot
// sleep; the browser paces the passes (one animation frame each), so the waits return at once.
#include "base/clock/clock.h"

namespace qv::web {

class WebClock final : public Clock {
public:
    double nowMs() override;
    void endPass() override {}
    void sleepMs(std::uint32_t) override {}
};

}  // namespace qv::web
