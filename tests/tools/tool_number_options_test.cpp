// Every numeric option of the tool takes decimal whole text within its range; anything else ends the
// command with status 2 and a message naming the option, before any work.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"

namespace qv {
namespace {

// Runs the command through the shell and returns its exit status, or -1 when it did not exit
// normally. What it wrote to stderr comes back in err, which stays empty when the capture file
// cannot be opened.
int statusOf(const std::string& command, std::string& err) {
    const std::string file = (test::makeTempFolder("tool-numbers") / "err.txt").string();
    // The redirections are appended to the text, so the command has to be one simple command:
    // after "a; b" they would apply to b alone.
    const int raw = std::system((command + " >/dev/null 2>" + file).c_str());
    err.clear();
    if (std::FILE* f = std::fopen(file.c_str(), "rb")) {
        char buffer[4096];
        // One read of up to 4096 bytes is enough for a short message; anything longer is cut
        // there.
        err.assign(buffer, std::fread(buffer, 1, sizeof buffer, f));
        std::fclose(f);
    }
    // std::system gives a wait status, not the exit code. A crash cannot pass for a refusal: it
    // ends as -1, or as 128 plus the signal number when the shell reports it.
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

struct Case {
    const char* option;
    const char* value;
};

void expectRefused(const std::string& prefix, const std::string& suffix, const std::vector<Case>& cases) {
    for (const auto& c : cases) {
        std::string err;
        // The single quotes let an empty value reach the tool as an argument of its own, as in
        // --hold ''. A value in the tables must therefore not contain a single quote.
        const std::string command = prefix + " " + c.option + " '" + c.value + "' " + suffix;
        EXPECT_EQ(statusOf(command, err), 2) << command;
        // Status 2 alone could come from another argument, so the message must also name the
        // option under test.
        EXPECT_NE(err.find(c.option), std::string::npos) << command << ": " << err;
    }
}

const std::string kTool = std::string(QV_BIN_DIR) + "/quorvane-tool";

TEST(ToolNumberOptions, RenderTable) {
    const std::string prefix = kTool + " render --data " + std::string(QV_BIN_DIR) + "/Data";
    // The rows mix two kinds of mistake: numbers out of range, such as 256 or 18001, and text of
    // the wrong form, such as an exponent, a hex prefix, a plus sign or a third size in 640x480x2.
    expectRefused(prefix, "--out /nonexistent/x",
                  {{"--frames", "0"}, {"--frames", "1e19"}, {"--frames", "inf"}, {"--frames", "010.5"},
                   {"--frames", "0x10"}, {"--frames", "99999999999999999999"}, {"--frames", "-1"},
                   {"--every", "0"}, {"--every", "1e3"}, {"--every", "1000000001"},
                   {"--fixed-step", "inf"}, {"--fixed-step", "0"}, {"--fixed-step", "1e3"}, {"--fixed-step", "nan"},
                   {"--fixed-step", "-5"}, {"--size", "0x480"}, {"--size", "640x0"}, {"--size", "8193x480"},
                   {"--size", "640"}, {"--size", "640x480x2"}, {"--size", "0x10x480"}, {"--size", "+640x480"},
                   {"--hold", "256"}, {"--hold", "0x25"}, {"--hold", "37,"}, {"--hold", ""},
                   {"--start-frame", "-1"}, {"--start-frame", "18001"}, {"--start-frame", "1e3"}});
}

TEST(ToolNumberOptions, RunScriptTable) {
    const std::string prefix = kTool + " run-script " + std::string(QV_BIN_DIR) + "/ScriptDemo/Program.ZKS --json";
    expectRefused(prefix, "", {{"--steps", "-1"}, {"--steps", "1e6"}, {"--steps", "10000001"}, {"--steps", "0x10"},
                               {"--steps", "inf"}, {"--steps", ""}, {"--hold", "256"}, {"--hold", "1,,2"}});
    std::string err;
    // A leading zero is accepted. The status shows only that, not how many steps were run.
    EXPECT_EQ(statusOf(prefix + " --steps 010", err), 0) << err;
}

TEST(ToolNumberOptions, InspectPoseTable) {
    const std::string prefix = kTool + " inspect " + std::string(QV_BIN_DIR) + "/Data/Demo/figure.zkp";
    // A pose is two numbers around a colon: "0" lacks the colon, ":" lacks both numbers, and
    // 99999999999 does not fit in 32 bits.
    expectRefused(prefix, "", {{"--pose", "0"}, {"--pose", "0:-1"}, {"--pose", "0x1:2"}, {"--pose", "1:1e3"},
                               {"--pose", "99999999999:0"}, {"--pose", ":"}});
}

TEST(ToolNumberOptions, InspectAnimationFrameTable) {
    const std::string prefix = kTool + " inspect " + std::string(QV_BIN_DIR) + "/Data/Demo/character.zka";
    // 2147483648 is one more than a signed 32-bit number can hold.
    expectRefused(prefix, "", {{"--frame", "100:0"}, {"--frame", "0:-1"}, {"--frame", "0x1:2"}, {"--frame", "1:1e3"},
                               {"--frame", "0:2147483648"}, {"--frame", ":"}, {"--frame", "+1:0"}});
    std::string err;
    EXPECT_EQ(statusOf(prefix + " --frame 0:010", err), 0) << err;
}

TEST(ToolNumberOptions, InspectMovieFrameTable) {
    const std::string prefix = kTool + " inspect " + std::string(QV_BIN_DIR) + "/Data/Movie.ZKV";
    // For a movie --frame is a single number, not a pair as for an animation. The last value is
    // too large even for 64 bits.
    expectRefused(prefix, "", {{"--frame", "-1"}, {"--frame", "18001"}, {"--frame", "1e3"}, {"--frame", "0x10"},
                               {"--frame", ""}, {"--frame", "99999999999999999999"}});
    std::string err;
    EXPECT_EQ(statusOf(prefix + " --frame 010", err), 0) << err;
}

}  // namespace
}  // namespace qv
