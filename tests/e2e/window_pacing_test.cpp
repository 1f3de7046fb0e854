// Sixty passes a second in a real window on the real clock: the demo movie's second sound, keyed at
// frame 180, comes 179 passes after its first, so about three seconds later whatever the display.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/temp_folder.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

// The seconds (from the log's time stamps) at which the line holding `text` was written; -1 if none.
double stampOf(const fs::path& log, const std::string& text) {
    std::ifstream in(log);
    std::string line;
    while (std::getline(in, line))
        if (line.find(text) != std::string::npos) return std::stod(line.substr(0, line.find(' ')));
    return -1;
}

TEST(WindowPacing, TheMovieAdvancesSixtyFramesASecondInAWindow) {
    const fs::path dir = test::makeTempFolder("e2e-pacing");
    const fs::path fifo = dir / "log", timed = dir / "timed.log";
    // The program's diagnostic lines are stamped with the time they are read, through a pipe that the
    // program's own buffering cannot hold back (stderr is unbuffered).
    const std::string body =
        "#!/bin/sh\nmkfifo \"" + fifo.string() + "\"\n"
        "(while IFS= read -r l; do echo \"$(date +%s.%N) $l\"; done < \"" + fifo.string() + "\" > \"" + timed.string() +
        "\") &\nreader=$!\n\"" + std::string(QV_BIN_DIR) + "/quorvane\" --verbose > /dev/null 2> \"" + fifo.string() +
        "\" &\npid=$!\n"
        "n=0\nwhile [ $n -lt 600 ] && ! grep -q 'movie frame 180:' \"" + timed.string() + "\"; do sleep 0.1; n=$((n+1)); done\n"
        "kill $pid\nwait $pid\nwait $reader\nexit 0\n";
    test::writeFile(dir / "run.sh", body);
    const std::string command = "xvfb-run -a -n " + std::to_string(100 + getpid() % 800) +
                                " -s '-screen 0 640x500x24' sh '" + (dir / "run.sh").string() + "' 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const double first = stampOf(timed, "movie frame 1: sound 0"), second = stampOf(timed, "movie frame 180: sound 1");
    ASSERT_GT(first, 0) << timed;
    ASSERT_GT(second, 0) << timed;
    // Never faster than 60 passes a second: 2.98 s, where a display's rate of 75 or 144 Hz would make
    // it 2.39 s or 1.24 s. A stamp can come late on a loaded machine (the first one late makes the time
    // short), and a loaded machine may fall behind, so both bounds leave room.
    const double seconds = second - first;
    EXPECT_GT(seconds, 2.6);
    EXPECT_LT(seconds, 179.0 / 60.0 * 3.0);
}

}  // namespace
}  // namespace qv
