#pragma once
// Runs a program as a child for a test, without a shell: its arguments as given, its standard error
// kept in a file, an optional address-space limit, and a time limit after which it is killed (a hang
// is a result of its own). Tests that signal a run start it and signal it themselves.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace qv::test {

struct ChildRun {
    int status = -1;     // the exit status; -1 when a signal ended it
    int signal = 0;      // the signal that ended it
    bool hung = false;   // killed at the time limit
    long peakKb = 0;     // its peak resident memory
    std::string err;
};

class Child {
public:
    // `addressSpace` 0: no limit.
    // `environment`: NAME=VALUE settings added to the child's.
    Child(const std::vector<std::string>& argv, const std::filesystem::path& errFile, std::uint64_t addressSpace = 0,
          const std::vector<std::string>& environment = {})
        : errFile_(errFile) {
        pid_ = ::fork();
        if (pid_ != 0) return;
        for (const std::string& setting : environment) ::putenv(const_cast<char*>(setting.c_str()));
        const int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (err >= 0) ::dup2(err, 2);
        const int null = ::open("/dev/null", O_RDWR);
        if (null >= 0) {
            ::dup2(null, 0);
            ::dup2(null, 1);
        }
        if (addressSpace) {
            const rlimit limit{addressSpace, addressSpace};
            ::setrlimit(RLIMIT_AS, &limit);
        }
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        ::execv(args[0], args.data());
        ::_exit(127);
    }
    pid_t pid() const { return pid_; }
    void signal(int s) const { ::kill(pid_, s); }
    // Waits up to `seconds` (then kills it) and gathers the result.
    ChildRun finish(double seconds) {
        ChildRun run;
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        int status = 0;
        rusage usage{};
        for (;;) {
            const pid_t done = ::wait4(pid_, &status, WNOHANG, &usage);
            if (done == pid_) break;
            if (std::chrono::steady_clock::now() > until) {
                ::kill(pid_, SIGKILL);
                ::wait4(pid_, &status, 0, &usage);
                run.hung = true;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (WIFEXITED(status)) run.status = WEXITSTATUS(status);
        if (WIFSIGNALED(status)) run.signal = WTERMSIG(status);
        run.peakKb = usage.ru_maxrss;
        std::ifstream in(errFile_, std::ios::binary);
        run.err.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        return run;
    }

private:
    std::filesystem::path errFile_;
    pid_t pid_ = -1;
};

inline ChildRun runChild(const std::vector<std::string>& argv, const std::filesystem::path& errFile,
                         double seconds = 120, std::uint64_t addressSpace = 0,
                         const std::vector<std::string>& environment = {}) {
    return Child(argv, errFile, addressSpace, environment).finish(seconds);
}

}  // namespace qv::test
