#pragma once
// Frames of headless render sessions timed for the benchmarks: one frame advanced and read back (which
// waits for the drawing), and two sessions measured frame by frame against each other.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/commands/render_session.h"

namespace qv::bench {

inline double sessionFrameMs(tools::RenderSession& session, std::vector<std::uint8_t>& pixels) {
    std::uint32_t w = 0, h = 0;
    const auto start = std::chrono::steady_clock::now();
    session.nextFrame();
    session.readFrame(w, h, pixels);
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// `measured` and `yardstick` a frame each an iteration, in turn (after three each unmeasured), the
// measured frame's time as the iteration's; counters `<measured>_ms`, `<yardstick>_ms` and `ratio`.
inline void framesAgainst(benchmark::State& state, tools::RenderSession& measured, tools::RenderSession& yardstick,
                          const std::string& measuredName, const std::string& yardstickName, const std::string& ratio) {
    std::vector<std::uint8_t> pixels;
    for (int warm = 0; warm < 3; ++warm) sessionFrameMs(measured, pixels), sessionFrameMs(yardstick, pixels);
    double measuredMs = 0, yardstickMs = 0;
    for (auto _ : state) {
        const double m = sessionFrameMs(measured, pixels);
        yardstickMs += sessionFrameMs(yardstick, pixels);
        measuredMs += m;
        state.SetIterationTime(m / 1000.0);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters[measuredName + "_ms"] = measuredMs / n;
    state.counters[yardstickName + "_ms"] = yardstickMs / n;
    state.counters[ratio] = yardstickMs > 0 ? measuredMs / yardstickMs : 0;
}

}  // namespace qv::bench
