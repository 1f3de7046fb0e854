#pragma once
// Whole programs run by the start benchmarks: found beside the benchmark, run to their end with their
// output on /dev/null, timed on the wall clock.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <string>
#include <vector>

extern char** environ;

namespace qv::bench {

inline std::string besideMe(const char* name) {
    char self[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    std::string path(self, n > 0 ? static_cast<std::size_t>(n) : 0);
    return path.substr(0, path.rfind('/') + 1) + name;
}

// Runs the program to its end with stdout and stderr on /dev/null; returns the wall time in ms, or -1
// when it cannot be started or does not succeed (a refusal is not the start being measured).
inline double runOnce(const std::vector<std::string>& argv) {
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

inline double medianOf(std::vector<double> t) {
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
}

// `argv` against `baseline`, each program named by its file beside the benchmark. Each iteration runs the
// baseline and the program one after the other, so a change in the machine's load reaches both; the ratio is of the two medians (a mean would count the other builds' stalls,
// which fall on one side or the other, as the program's own time).
inline void againstBaseline(benchmark::State& state, std::vector<std::string> argv, std::vector<std::string> baseline) {
    argv[0] = besideMe(argv[0].c_str());
    baseline[0] = besideMe(baseline[0].c_str());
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

}  // namespace qv::bench
