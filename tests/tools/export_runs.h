#pragma once
// Running quorvane-tool export (and render) as a user does, and reading what they wrote.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "base/fs/path_resolver.h"
#include "platform/media/media_decoder.h"

namespace qv::test {

inline const std::string kTool = std::string(QV_BIN_DIR) + "/quorvane-tool";
inline const std::string kDemoMovie = std::string(QV_BIN_DIR) + "/Data/Movie.ZKV";

struct ToolRun {
    int status = -1;  // the exit status; -1 for a signal
    std::string err;
};

// Runs a shell command with its stderr kept.
inline ToolRun runShell(const std::string& command, const std::filesystem::path& dir) {
    const std::filesystem::path err = dir / "stderr.txt";
    const std::string full = "timeout 120 sh -c '" + command + "' 2>'" + err.string() + "' </dev/null";
    const int raw = std::system(full.c_str());
    ToolRun r;
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    readContentFile(err.string(), r.err);
    std::filesystem::remove(err);
    return r;
}

inline ToolRun runExport(const std::string& arguments, const std::filesystem::path& dir) {
    return runShell(kTool + " export " + arguments, dir);
}

// The entries of a folder, by name.
inline std::vector<std::string> entriesOf(const std::filesystem::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
    return names;
}

inline DecodedMedia decoded(const std::filesystem::path& path) {
    DecodedMedia media;
    if (const Result read = decodeMediaFile(path.string(), media); !read) ADD_FAILURE() << read.message;
    return media;
}

}  // namespace qv::test
