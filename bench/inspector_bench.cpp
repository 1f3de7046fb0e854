// The inspector's cost per frame, headless on llvmpipe at 1280 x 960 with the demo loaded: passes of the
// demo (a) with no inspector, the baseline; (b) with the inspector's surface attached and the inspector
// opened and closed again, which must cost nothing; (c) with the inspector open, whose difference to (a)
// is the panels' cost. Each pass reads its frame back, so the driver has finished what it was given; every
// run covers the same 300 frames of the demo. ui_ms is the panels' own time as they measure it.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <climits>
#include <string>
#include <vector>

#include "core/engine.h"
#include "base/ui/inspector_view.h"
#include "tools/commands/render_session.h"
#include "platform/system_services.h"

using namespace qv;

namespace {

enum class Mode { Never, Closed, Open };

// The bundled Data folder beside the benchmark (both are in the build's bin folder).
std::string dataBesideProgram() {
    char buffer[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    std::string path = n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
    return path.substr(0, path.rfind('/') + 1) + "Data";
}

void run(benchmark::State& state, Mode mode) {
    SystemServices services;
    tools::RenderSessionOptions options;
    services.attachTo(options.services.backends);
    options.dataDir = dataBesideProgram();
    options.width = 1280;
    options.height = 960;
    options.inspector = mode != Mode::Never;
    tools::RenderSession session;
    if (Result opened = session.open(options); !opened) {
        state.SkipWithError(("no headless OpenGL: " + opened.message).c_str());
        return;
    }
    if (mode == Mode::Closed) session.engine().setInspectorOpen(false);
    std::vector<std::uint8_t> rgba;
    std::uint32_t w = 0, h = 0;
    for (int i = 0; i < 30; ++i) session.nextFrame();  // the atlas, the shaders, the first textures
    double uiMs = 0;
    long frames = 0;
    for (auto _ : state) {
        if (!session.nextFrame()) {
            state.SkipWithError("the demo ended");
            break;
        }
        session.readFrame(w, h, rgba);
        if (inspector::InspectorSurface* ui = session.engine().platform().inspector) uiMs += ui->lastFrameMs();
        ++frames;
    }
    if (mode == Mode::Open && frames) state.counters["ui_ms"] = uiMs / double(frames);
}

void BM_DemoPassNoInspector(benchmark::State& state) { run(state, Mode::Never); }
void BM_DemoPassInspectorClosed(benchmark::State& state) { run(state, Mode::Closed); }
void BM_DemoPassInspectorOpen(benchmark::State& state) { run(state, Mode::Open); }

}  // namespace

BENCHMARK(BM_DemoPassNoInspector)->Iterations(300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DemoPassInspectorClosed)->Iterations(300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DemoPassInspectorOpen)->Iterations(300)->Unit(benchmark::kMillisecond);
