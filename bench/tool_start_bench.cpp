// How long quorvane-tool takes as a whole process for the commands that need no window, audio or GL
// (--version, asm of a small program) against a C++ program of the same kind that links the standard
// library alone, started the same way in the same run; and the full tool's start for comparison. The
// goal: the small tool within 1.2 times the baseline. Counter "x_baseline" is the ratio.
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

// Runs the program to its end with stdout and stderr on /dev/null; returns the wall time in ms.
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
    posix_spawn_file_actions_destroy(&actions);
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

double medianOf(const std::vector<std::string>& argv, int runs) {
    std::vector<double> t;
    for (int i = 0; i < runs; ++i) t.push_back(runOnce(argv));
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
}

const std::string& smallProgram() {
    static const std::string path = [] {
        const auto p = std::filesystem::temp_directory_path() / "qv_tool_start_bench.txt";
        std::ofstream(p) << "function 0\n  end\n";
        return p.string();
    }();
    return path;
}

void Start(benchmark::State& state, std::vector<std::string> argv) {
    argv[0] = besideMe(argv[0].c_str());
    const std::vector<std::string> baseline = {besideMe("qv_version_baseline")};
    const double base = medianOf(baseline, 101);
    double total = 0;
    for (auto _ : state) {
        const double ms = runOnce(argv);
        if (ms < 0) state.SkipWithError("the program cannot be started");
        total += ms;
    }
    const double mean = total / static_cast<double>(state.iterations());
    state.counters["ms"] = mean;
    state.counters["baseline_ms"] = base;
    state.counters["x_baseline"] = mean / base;
}

void Baseline(benchmark::State& state) {
    const std::vector<std::string> argv = {besideMe("qv_version_baseline")};
    for (auto _ : state) benchmark::DoNotOptimize(runOnce(argv));
}

}  // namespace

BENCHMARK(Baseline)->Unit(benchmark::kMillisecond)->Iterations(200);
BENCHMARK_CAPTURE(Start, small_version, std::vector<std::string>{"quorvane-tool", "--version"})
    ->Unit(benchmark::kMillisecond)->Iterations(200);
BENCHMARK_CAPTURE(Start, small_asm, std::vector<std::string>{"quorvane-tool", "asm", smallProgram(), "-o", "/dev/null"})
    ->Unit(benchmark::kMillisecond)->Iterations(200);
BENCHMARK_CAPTURE(Start, full_version, std::vector<std::string>{"quorvane-tool-full", "--version"})
    ->Unit(benchmark::kMillisecond)->Iterations(200);
