// run-script writes each step as it runs: its memory does not grow with the length of its output.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <string>
#include <vector>

extern char** environ;

namespace qv {
namespace {

// Peak resident size (KiB) of one run-script of `steps` steps, its output thrown away.
long peakKibOfRun(long steps) {
    const std::string tool = std::string(QV_BIN_DIR) + "/quorvane-tool";
    const std::string program = std::string(QV_BIN_DIR) + "/Data/Program.ZKS";
    const std::string count = std::to_string(steps);
    std::vector<char*> argv = {const_cast<char*>(tool.c_str()), const_cast<char*>("run-script"),
                               const_cast<char*>(program.c_str()), const_cast<char*>("--steps"),
                               const_cast<char*>(count.c_str()), const_cast<char*>("--json"), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // Under the address sanitizer freed memory is held back for a while; that is not the program's.
    std::vector<std::string> variables;
    std::string asan = "ASAN_OPTIONS=quarantine_size_mb=0:thread_local_quarantine_size_kb=0";
    for (char** e = environ; *e; ++e) {
        const std::string v = *e;
        if (v.rfind("ASAN_OPTIONS=", 0) == 0) asan += ":" + v.substr(13);
        else variables.push_back(v);
    }
    variables.push_back(asan);
    std::vector<char*> env;
    for (std::string& v : variables) env.push_back(v.data());
    env.push_back(nullptr);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, tool.c_str(), &actions, nullptr, argv.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;
    int status = 0;
    rusage usage{};
    if (::wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    return usage.ru_maxrss;
}

TEST(StreamedOutput, RunScriptMemoryDoesNotFollowItsOutput) {
    const long short_ = peakKibOfRun(200);
    const long long_ = peakKibOfRun(1200);
    ASSERT_GT(short_, 0);
    ASSERT_GT(long_, 0);
    // Held whole, the thousand steps more would take about 9 MiB of JSON values (1.2 MiB of text).
    EXPECT_LT(long_ - short_, 3 * 1024) << short_ << " KiB for 200 steps, " << long_ << " KiB for 1200";
}

}  // namespace
}  // namespace qv
