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

// The shared libraries the dynamic loader starts for one run of `program` (a name in the build's program
// folder, run from there) with `arguments`: one path a line.
inline std::string librariesStarted(const std::string& program, const std::string& arguments) {
    const std::string command = "cd '" + std::string(QV_BIN_DIR) + "' && LD_DEBUG=libs ./" + program + " " + arguments +
                                " 2>&1 >/dev/null";
    std::string text;
    if (std::FILE* p = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) text.append(buffer, n);
        ::pclose(p);
    }
    std::string started;
    for (std::size_t at = text.find("calling init: "); at != std::string::npos; at = text.find("calling init: ", at + 1))
        started += text.substr(at + 14, text.find('\n', at) - at - 14) + "\n";
    return started;
}

// The runtime headless for a few frames, started in `cwd`, with `arguments` as the shell reads them
// (quoted by the caller): its status and standard error (kept in the folder only while it runs).
inline CommandRun runHeadlessRuntime(const std::filesystem::path& cwd, const std::string& arguments) {
    const std::filesystem::path errFile = cwd / "stderr.txt";
    CommandRun run = runCommand("cd '" + cwd.string() + "' && timeout 120 '" + std::string(QV_BIN_DIR) +
                                    "/quorvane' --headless --fixed-step 16.667 --frames 3 " + arguments + " >/dev/null",
                                errFile);
    std::error_code ignored;
    std::filesystem::remove(errFile, ignored);
    return run;
}

// The small tool with `args`, as a command for runCommand.
inline std::string toolCommand(const std::string& args) { return std::string(QV_BIN_DIR) + "/quorvane-tool " + args; }

}  // namespace qv::test
