// How long the runtime takes from exec to the end of its first frame, headless (one frame of the bundled
// demo and of the script demo, then exit; no screenshot, whose PNG encoding is not the start), against the least program of its kind: SDL2 and an EGL context that clear and
// read back one frame (qv_present_baseline), started the same way in the same run. The goal: within
// 1.5 times the baseline. Counter "x_baseline" is the ratio of the medians.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/support/process_runs.h"

namespace {

void RuntimeStart(benchmark::State& state, std::vector<std::string> argv) {
    qv::bench::againstBaseline(state, std::move(argv), {"qv_present_baseline"});
}

}  // namespace

BENCHMARK_CAPTURE(RuntimeStart, demo_first_frame,
                  std::vector<std::string>{"quorvane", "--data", qv::bench::besideMe("Data"), "--headless", "--frames", "1"})
    ->Unit(benchmark::kMillisecond)->Iterations(40)->UseManualTime();
BENCHMARK_CAPTURE(RuntimeStart, script_first_frame,
                  std::vector<std::string>{"quorvane", "--data", qv::bench::besideMe("ScriptDemo"), "--headless", "--frames",
                                           "1"})
    ->Unit(benchmark::kMillisecond)->Iterations(40)->UseManualTime();
