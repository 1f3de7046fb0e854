#pragma once
// Runs a shell command for a test: its exit status (-1 when it did not exit), everything it wrote on
// standard output and, where a file is named for it, its standard error kept apart.
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace qv::test {

struct CommandRun {
    int status = -1;
    std::string out, err;
};

// `command` as the shell reads it, its standard error into `errFile` (read back into `err`) or, with
// none named, into /dev/null.
inline CommandRun runCommand(const std::string& command, const std::filesystem::path& errFile = {}) {
    CommandRun run;
    const std::string redirect = errFile.empty() ? " 2>/dev/null" : " 2>'" + errFile.string() + "'";
    std::FILE* pipe = ::popen((command + redirect).c_str(), "r");
    if (!pipe) return run;
    char buffer[65536];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) run.out.append(buffer, n);
    const int status = ::pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (!errFile.empty()) {
        std::ifstream in(errFile, std::ios::binary);
        run.err.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return run;
}

// The small tool with `args`, as a command for runCommand.
inline std::string toolCommand(const std::string& args) { return std::string(QV_BIN_DIR) + "/quorvane-tool " + args; }

}  // namespace qv::test
