// One frame of the bundled demo movie through the effect path (shadow map, shadowed, depth-of-field and
// specular scenes into 1024 x 1024 targets, bloom, blend, the 2D pass and its previews) against the
// fixed-function frame of the same movie frame, both headless on llvmpipe, at 640 x 480 and 1280 x 960.
// Each iteration advances both runs by one frame and reads the frame back (which waits for the drawing).
// Counters: milliseconds per effect-path frame and per fixed-function frame, and their ratio.
// BM_EffectPathAgainstRawGl measures the same effect frame against its own GL work replayed with plain
// GL calls in a context of their own (the GL calls of the session's start and first frames recorded,
// then the last frame's replayed in a loop): what our device adds over the same passes.
#include <benchmark/benchmark.h>

#include "bench/support/session_frames.h"

#include <unistd.h>

#include <chrono>
#include <ctime>
#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "bench/support/gl_recording.h"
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

// `services` outlive the session, which keeps pointers to them.
Result openDemo(tools::RenderSession& session, SystemServices& services, bool effects, std::uint32_t width,
                std::uint32_t height) {
    tools::RenderSessionOptions options;
    services.attachTo(options.services.backends);
    options.dataDir = dataFolder();
    options.width = width;
    options.height = height;
    options.effects = effects;
    options.startFrame = 200;  // the figure on the stage, the lamp behind
    return session.open(options);
}

using qv::bench::sessionFrameMs;

void BM_EffectPathFrameAgainstFixedFunction(benchmark::State& state) {
    const auto width = static_cast<std::uint32_t>(state.range(0)), height = width * 3 / 4;
    SystemServices services;
    tools::RenderSession effect, fixed;
    Result opened;
    if (!(opened = openDemo(effect, services, true, width, height)) ||
        !(opened = openDemo(fixed, services, false, width, height))) {
        state.SkipWithError(("no headless OpenGL or no demo: " + opened.message).c_str());
        return;
    }
    qv::bench::framesAgainst(state, effect, fixed, "effect", "fixed", "effect_vs_fixed");
}

double threadCpuMs() {
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// The colours of two RGBA read-backs (the device makes its alpha opaque after reading).
bool sameColours(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (i % 4 != 3 && a[i] != b[i]) return false;
    return true;
}

void BM_EffectPathAgainstRawGl(benchmark::State& state) {
    const auto width = static_cast<std::uint32_t>(state.range(0)), height = width * 3 / 4;
    SystemServices services;
    tools::RenderSession effect;
    std::vector<std::uint8_t> pixels;
    std::unique_ptr<bench::GlReplay> replay;
    {
        bench::GlRecording recording;
        if (Result opened = openDemo(effect, services, true, width, height); !opened) {
            state.SkipWithError(("no headless OpenGL or no demo: " + opened.message).c_str());
            return;
        }
        for (int warm = 0; warm < 3; ++warm) sessionFrameMs(effect, pixels);
        const std::size_t frameBegin = recording.size();
        sessionFrameMs(effect, pixels);
        const std::size_t frameEnd = recording.size();
        if (Result made = bench::GlReplay::create(recording, frameBegin, frameEnd, replay); !made) {
            state.SkipWithError(("the replay: " + made.message).c_str());
            return;
        }
        // The replay is the same work only if it draws the same picture.
        replay->frame();
        if (!sameColours(replay->readBack(), pixels)) {
            state.SkipWithError("the replayed frame's picture differs from the device's");
            return;
        }
        state.counters["gl_calls"] = static_cast<double>(frameEnd - frameBegin);
    }
    for (int warm = 0; warm < 3; ++warm) replay->frame();
    // Besides the wall time, the calling thread's own time: the device's work and the driver's on that
    // thread, without the rasteriser's threads.
    double effectMs = 0, rawMs = 0, effectCpuMs = 0, rawCpuMs = 0;
    for (auto _ : state) {
        const double cpu0 = threadCpuMs();
        const double e = sessionFrameMs(effect, pixels);
        const double cpu1 = threadCpuMs();
        const auto start = std::chrono::steady_clock::now();
        replay->frame();
        rawMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        rawCpuMs += threadCpuMs() - cpu1;
        effectCpuMs += cpu1 - cpu0;
        effectMs += e;
        state.SetIterationTime(e / 1000.0);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["effect_ms"] = effectMs / n;
    state.counters["raw_gl_ms"] = rawMs / n;
    state.counters["x_raw_gl"] = rawMs > 0 ? effectMs / rawMs : 0;
    state.counters["effect_thread_ms"] = effectCpuMs / n;
    state.counters["raw_gl_thread_ms"] = rawCpuMs / n;
}

}  // namespace

BENCHMARK(BM_EffectPathAgainstRawGl)->Arg(640)->Arg(1280)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EffectPathFrameAgainstFixedFunction)->Arg(640)->Arg(1280)->UseManualTime()->Unit(benchmark::kMillisecond);
