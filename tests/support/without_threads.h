#pragma once
// Runs a check in a child process where the system starts no new thread, as when a process has
// reached its thread limit. The child's exit status carries the check's answer back.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <system_error>
#include <thread>

namespace qv::test {

enum class WithoutThreads { Held, Failed, CannotRefuse };

// `check` runs in the child and says whether what it looked at held.
template <typename Check>
WithoutThreads checkWithoutThreads(Check check) {
    const pid_t child = ::fork();
    if (child < 0) return WithoutThreads::CannotRefuse;
    if (child == 0) {
        // The process limit binds every user but root: the child gives up root first.
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) std::_Exit(2);
        const rlimit none{0, 0};
        if (::setrlimit(RLIMIT_NPROC, &none) != 0) std::_Exit(2);
        try {
            std::thread([] {}).join();
            std::_Exit(2);  // a thread still started: nothing would be tested
        } catch (const std::system_error&) {
        }
        std::_Exit(check() ? 0 : 1);
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return WithoutThreads::Failed;
    switch (WEXITSTATUS(status)) {
        case 0: return WithoutThreads::Held;
        case 2: return WithoutThreads::CannotRefuse;
        default: return WithoutThreads::Failed;
    }
}

}  // namespace qv::test
