// One frame of the bundled demo movie through the effect path (shadow map, shadowed, depth-of-field and
// specular scenes into 1024 x 1024 targets, bloom, blend, the 2D pass and its previews) against the
// fixed-function frame of the same movie frame, both headless on llvmpipe, at 640 x 480 and 1280 x 960.
// Each iteration advances both runs by one frame and reads the frame back (which waits for the drawing).
// Counters: milliseconds per effect-path frame and per fixed-function frame, and their ratio.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/commands/render_session.h"
#include "platform/system_services.h"

using namespace qv;

namespace {

std::string dataFolder() {
    char buffer[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    std::string exe = n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
    return exe.substr(0, exe.rfind('/') + 1) + "Data";
}

Result openDemo(tools::RenderSession& session, bool effects, std::uint32_t width, std::uint32_t height) {
    SystemServices services;
    tools::RenderSessionOptions options;
    services.attachTo(options.services.backends);
    options.dataDir = dataFolder();
    options.width = width;
    options.height = height;
    options.effects = effects;
    options.startFrame = 200;  // the figure on the stage, the lamp behind
    return session.open(options);
}

double frameMs(tools::RenderSession& session, std::vector<std::uint8_t>& pixels) {
    std::uint32_t w = 0, h = 0;
    const auto start = std::chrono::steady_clock::now();
    session.nextFrame();
    session.readFrame(w, h, pixels);
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void BM_EffectPathFrameAgainstFixedFunction(benchmark::State& state) {
    const auto width = static_cast<std::uint32_t>(state.range(0)), height = width * 3 / 4;
    tools::RenderSession effect, fixed;
    Result opened;
    if (!(opened = openDemo(effect, true, width, height)) || !(opened = openDemo(fixed, false, width, height))) {
        state.SkipWithError(("no headless OpenGL or no demo: " + opened.message).c_str());
        return;
    }
    std::vector<std::uint8_t> pixels;
    for (int warm = 0; warm < 3; ++warm) frameMs(effect, pixels), frameMs(fixed, pixels);
    double effectMs = 0, fixedMs = 0;
    for (auto _ : state) {
        const double e = frameMs(effect, pixels);
        fixedMs += frameMs(fixed, pixels);
        effectMs += e;
        state.SetIterationTime(e / 1000.0);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["effect_ms"] = effectMs / n;
    state.counters["fixed_ms"] = fixedMs / n;
    state.counters["effect_vs_fixed"] = fixedMs > 0 ? effectMs / fixedMs : 0;
}

}  // namespace

BENCHMARK(BM_EffectPathFrameAgainstFixedFunction)->Arg(640)->Arg(1280)->UseManualTime()->Unit(benchmark::kMillisecond);
