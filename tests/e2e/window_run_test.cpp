// The bundled demos in a real window on a virtual display with the real clock, seen as a user sees them:
// screenshots of the screen taken seconds into the run.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/gfx/png_file.h"
#include "tests/support/temp_folder.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

constexpr int kShots = 5;
// Screenshots taken at each moment, one after another ("shot<i>.png", "shot<i>b.png", ...).
constexpr const char* kTakes[] = {"", "b", "c", "d"};

// Bright pixels (the demo prints white on grey) in the band of rows [top, bottom) left of x = 400.
int brightPixelsInRows(const std::vector<std::uint8_t>& rgba, std::uint32_t width, std::uint32_t top,
                       std::uint32_t bottom) {
    int n = 0;
    for (std::uint32_t y = top; y < bottom; ++y) {
        for (std::uint32_t x = 0; x < 400 && x < width; ++x) {
            const std::uint8_t* p = &rgba[(std::size_t(y) * width + x) * 4];
            if (p[0] > 200 && p[1] > 200 && p[2] > 200) ++n;
        }
    }
    return n;
}

// Runs the program in a window with `arguments` and takes kShots screenshots from 3 s on, 0.4 s apart,
// each followed by further ones 50 ms apart (kTakes).
fs::path screenshotsOfWindowRun(const std::string& name, const std::string& arguments) {
    const fs::path dir = test::makeTempFolder(name);
    const fs::path script = dir / "run.sh";
    // The window (the menu strip above the 640 x 480 picture) fills the 640 x 500 screen (no window
    // manager, centred); the program runs on the real clock and is stopped after the last screenshot.
    std::string body = "#!/bin/sh\n\"" + std::string(QV_BIN_DIR) + "/quorvane\" " + arguments + " >\"" +
                       (dir / "run.log").string() + "\" 2>&1 &\npid=$!\n"
                       // The seconds count from the window's first showing, however long a loaded machine
                       // (or a sanitizer build) takes to start the program.
                       "timeout 60 xdotool search --sync --onlyvisible --pid $pid >/dev/null\nsleep 3\n";
    for (int i = 0; i < kShots; ++i) {
        for (const char* take : kTakes)
            body += "import -window root \"" + (dir / ("shot" + std::to_string(i) + take + ".png")).string() +
                    "\"\nsleep 0.05\n";
        body += "sleep 0.25\n";
    }
    body += "kill $pid\nwait $pid\nexit 0\n";
    test::writeFile(script, body);
    // Each test process starts its search for a free display at its own number: two xvfb-run -a started at
    // the same moment from the same number can take the same display.
    const std::string command = "xvfb-run -a -n " + std::to_string(100 + getpid() % 800) +
                                " -s '-screen 0 640x500x24' sh '" + script.string() + "' 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << command << " (xvfb and imagemagick: scripts/install-deps.sh)";
    return dir;
}

// The script prints its lines every step, and a printed line shows for one frame: a frame that comes
// before its step is due shows none. On a loaded machine (a sanitizer build among a whole suite) such a
// frame can stay on the screen while the program waits for a processor, so each moment has several
// screenshots 50 ms apart, and the lines must be in one of them.
TEST(WindowRun, TheDemoTextsShowInEveryScreenshotOnTheRealClock) {
    const fs::path dir = screenshotsOfWindowRun("e2e-window", "--data \"" + std::string(QV_BIN_DIR) + "/ScriptDemo\"");
    for (int i = 0; i < kShots; ++i) {
        fs::path shot;
        std::uint32_t w = 0, h = 0, top = 0;
        std::vector<std::uint8_t> rgba;
        int greeting = 0, hint = 0;
        for (const char* take : kTakes) {
            shot = dir / ("shot" + std::to_string(i) + take + ".png");
            ASSERT_TRUE(gfx::readPng(shot.string(), w, h, rgba)) << shot;
            ASSERT_EQ(w, 640u);
            ASSERT_GE(h, 480u);
            top = h - 480;  // the picture is the bottom 640 x 480 of the window
            // The greeting is printed at y = 20, the hint at y = 444; a line is as high as its font (16
            // pixels at scale 1 in a 640-pixel-wide window).
            greeting = brightPixelsInRows(rgba, w, top + 18, top + 44);
            hint = brightPixelsInRows(rgba, w, top + 442, top + 468);
            if (greeting > 40 && hint > 40) break;
        }
        EXPECT_GT(greeting, 40) << "no greeting in " << shot << " nor in the ones before it";
        EXPECT_GT(hint, 40) << "no hint in " << shot << " nor in the ones before it";
        // The rest of the band is the grey background, not a blank or white screen.
        const std::uint8_t* grey = &rgba[(std::size_t(top + 100) * w + 20) * 4];
        EXPECT_NEAR(grey[0], 128, 3) << shot;
    }
}

TEST(WindowRun, TheDemoMovieShowsItsTitleAndSubtitlesOnTheRealClock) {
    const fs::path dir = screenshotsOfWindowRun("e2e-window-movie", "");
    for (int i = 0; i < kShots; ++i) {
        const fs::path shot = dir / ("shot" + std::to_string(i) + ".png");
        std::uint32_t w = 0, h = 0;
        std::vector<std::uint8_t> rgba;
        ASSERT_TRUE(gfx::readPng(shot.string(), w, h, rgba)) << shot;
        ASSERT_EQ(w, 640u);
        ASSERT_GE(h, 480u);
        const std::uint32_t top = h - 480;
        // 3 to 4.6 s in, the opening is at frames 180 to 280 when frames follow the display: its title
        // (a dark blue panel with white letters) is up and a subtitle is on line 430 at scale 2.
        EXPECT_GT(brightPixelsInRows(rgba, w, top + 430, top + 464), 100) << "no subtitle in " << shot;
        const std::uint8_t* panel = &rgba[(std::size_t(top + 45) * w + 320) * 4];  // above the letters
        EXPECT_LT(panel[0], 90) << "no title panel in " << shot;
        EXPECT_GT(panel[2], panel[0]) << "no title panel in " << shot;
        // The background at the right edge, which nothing crosses once the fade-in is over (early in the
        // opening the boy stands over the left edge, and a slow machine's window may still show that).
        const std::uint8_t* grey = &rgba[(std::size_t(top + 300) * w + 625) * 4];
        EXPECT_NEAR(grey[0], 128, 3) << shot;
    }
}

}  // namespace
}  // namespace qv
