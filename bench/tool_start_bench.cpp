// How long quorvane-tool takes as a whole process for the commands that need no window, audio or GL
// (--version, asm of a small program) against a C++ program of the same kind that links the standard
// library alone, started the same way in the same run; and the full tool's start for comparison. The
// goal: the small tool within 1.2 times the baseline. Counter "x_baseline" is the ratio of the medians
// ("ms" and "baseline_ms"); the time column is the program's mean.
#include <benchmark/benchmark.h>

#include "bench/support/process_runs.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using qv::bench::besideMe;
using qv::bench::medianOf;
using qv::bench::runOnce;

// The assembled program is written to memory (/dev/shm where there is one): asm commits its output
// with fsync, which on a disk would measure the disk, not the tool's start.
std::filesystem::path scratchFolder() {
    std::error_code error;
    if (std::filesystem::is_directory("/dev/shm", error)) return "/dev/shm";
    return std::filesystem::temp_directory_path();
}

const std::string& smallProgram() {
    static const std::string path = [] {
        const auto p = scratchFolder() / "qv_tool_start_bench.txt";
        std::ofstream(p) << "function main\n    yield\nend\n";
        return p.string();
    }();
    return path;
}

const std::string& smallProgramOutput() {
    static const std::string path = (scratchFolder() / "qv_tool_start_bench.zks").string();
    return path;
}

void Start(benchmark::State& state, std::vector<std::string> argv) {
    qv::bench::againstBaseline(state, std::move(argv), {"qv_version_baseline"});
}

void Baseline(benchmark::State& state) {
    const std::vector<std::string> argv = {besideMe("qv_version_baseline")};
    for (auto _ : state) benchmark::DoNotOptimize(runOnce(argv));
}

}  // namespace

BENCHMARK(Baseline)->Unit(benchmark::kMillisecond)->Iterations(200);
BENCHMARK_CAPTURE(Start, small_version, std::vector<std::string>{"quorvane-tool", "--version"})
    ->Unit(benchmark::kMillisecond)->Iterations(200)->UseManualTime();
BENCHMARK_CAPTURE(Start, small_asm, std::vector<std::string>{"quorvane-tool", "asm", smallProgram(), "-o", smallProgramOutput()})
    ->Unit(benchmark::kMillisecond)->Iterations(200)->UseManualTime();
BENCHMARK_CAPTURE(Start, full_version, std::vector<std::string>{"quorvane-tool-full", "--version"})
    ->Unit(benchmark::kMillisecond)->Iterations(200)->UseManualTime();
