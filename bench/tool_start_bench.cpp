// How long quorvane-tool takes as a whole process for the commands that need no window, audio or GL
// (--version, asm of a small program) against a C++ program of the same kind that links the standard
// library alone, started the same way in the same run; and the full tool's start for comparison. The
// goal: the small tool within 1.2 times the baseline. Counter "x_baseline" is the ratio of the medians
// ("ms" and "baseline_ms"); the time column is the program's mean.
#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fcntl.h>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

std::string besideMe(const char* name) {
    char self[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    std::string path(self, n > 0 ? static_cast<std::size_t>(n) : 0);
    return path.substr(0, path.rfind('/') + 1) + name;
}

// Runs the program to its end with stdout and stderr on /dev/null; returns the wall time in ms, or -1
// when it cannot be started or does not succeed (a refusal is not the start being measured).
double runOnce(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid;
    if (posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ) != 0) return -1;
    int status = 0;
    ::waitpid(pid, &status, 0);
    const auto end = std::chrono::steady_clock::now();
    posix_spawn_file_actions_destroy(&actions);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    return std::chrono::duration<double, std::milli>(end - start).count();
}

double medianOf(std::vector<double> t) {
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
}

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

// Each iteration runs the baseline and the program one after the other, so a change in the machine's
// load reaches both; the ratio is of the two medians (a mean would count the other builds' stalls,
// which fall on one side or the other, as the program's own time).
void Start(benchmark::State& state, std::vector<std::string> argv) {
    argv[0] = besideMe(argv[0].c_str());
    const std::vector<std::string> baseline = {besideMe("qv_version_baseline")};
    std::vector<double> base, program;
    double total = 0;
    for (auto _ : state) {
        const double b = runOnce(baseline);
        const double ms = runOnce(argv);
        if (ms < 0 || b < 0) {
            state.SkipWithError("the program cannot be started or failed");
            break;
        }
        state.SetIterationTime(ms / 1000.0);  // the program's own run is the iteration's time
        base.push_back(b);
        program.push_back(ms);
        total += ms;
    }
    if (program.empty()) return;
    state.counters["ms"] = medianOf(program);
    state.counters["mean_ms"] = total / static_cast<double>(program.size());
    state.counters["baseline_ms"] = medianOf(base);
    state.counters["x_baseline"] = medianOf(program) / medianOf(base);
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
