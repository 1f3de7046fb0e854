// With log = on in the settings, the runtime's diagnostic log is kept in $XDG_CACHE_HOME/quorvane.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/support/command_run.h"
#include "tests/support/temp_folder.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened yields an empty string rather than an exception, so a missing log
// fails the text search below.
std::string textOf(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(LogFile, KeptInTheCacheFolderWhenTheSettingsAskForIt) {
    const fs::path dir = test::makeTempFolder("log-file");
    const fs::path log = dir / "cache/quorvane/quorvane.log";
    const struct {
        const char* settings;
        // The last case writes an empty settings file: with nothing said about the log, none may
        // appear.
        bool kept;
    } cases[] = {{"log = on\n", true}, {"log = off\n", false}, {"", false}};
    for (const auto& c : cases) {
        // The first case leaves a log behind; unless it is removed, the "log = off" case would
        // find that file and fail.
        fs::remove_all(dir / "cache");
        test::writeFile(dir / "config/quorvane/settings", c.settings);
        // Both variables are set for this one command, so settings and cache come from the
        // temporary folder, not from the account running the test.
        const test::CommandRun run = test::runCommand(
            "XDG_CONFIG_HOME='" + (dir / "config").string() + "' XDG_CACHE_HOME='" + (dir / "cache").string() + "' " +
                std::string(QV_BIN_DIR) + "/quorvane --headless --fixed-step 16.667 --frames 2",
            dir / "err.txt");
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(fs::exists(log), c.kept) << c.settings;
        if (c.kept) {
            // The start-up's capability lines, and nothing on stderr without --verbose.
            EXPECT_NE(textOf(log).find("ZK.GPU_Info.GeForce"), std::string::npos);
            EXPECT_EQ(run.err.find("ZK.GPU_Info"), std::string::npos);
        }
    }
}

}  // namespace
}  // namespace qv
