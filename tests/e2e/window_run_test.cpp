// The bundled demo in a real window on a virtual display with the real clock, seen as a user sees it:
// screenshots of the screen taken seconds into the run.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/gfx/png_file.h"
#include "tests/support/temp_folder.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

constexpr int kShots = 5;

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

TEST(WindowRun, TheDemoTextsShowInEveryScreenshotOnTheRealClock) {
    const fs::path dir = test::makeTempFolder("e2e-window");
    const fs::path script = dir / "run.sh";
    // The window fills the 640 x 480 screen (no window manager, centred); the program runs on the real
    // clock and is stopped after the last screenshot.
    std::string body = "#!/bin/sh\n\"" + std::string(QV_BIN_DIR) + "/quorvane\" >\"" + (dir / "run.log").string() +
                       "\" 2>&1 &\npid=$!\nsleep 3\n";
    for (int i = 0; i < kShots; ++i)
        body += "import -window root \"" + (dir / ("shot" + std::to_string(i) + ".png")).string() + "\"\nsleep 0.4\n";
    body += "kill $pid\nwait $pid\nexit 0\n";
    test::writeFile(script, body);
    const std::string command = "xvfb-run -a -s '-screen 0 640x480x24' sh '" + script.string() + "' 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command << " (xvfb and imagemagick: scripts/install-deps.sh)";

    for (int i = 0; i < kShots; ++i) {
        const fs::path shot = dir / ("shot" + std::to_string(i) + ".png");
        std::uint32_t w = 0, h = 0;
        std::vector<std::uint8_t> rgba;
        ASSERT_TRUE(gfx::readPng(shot.string(), w, h, rgba)) << shot;
        ASSERT_EQ(w, 640u);
        ASSERT_EQ(h, 480u);
        // The greeting is printed at y = 20, the hint at y = 444; a line is as high as its font (16 pixels
        // at scale 1 in a 640-pixel-wide window).
        EXPECT_GT(brightPixelsInRows(rgba, w, 18, 44), 40) << "no greeting in " << shot;
        EXPECT_GT(brightPixelsInRows(rgba, w, 442, 468), 40) << "no hint in " << shot;
        // The rest of the band is the grey background, not a blank or white screen.
        const std::uint8_t* grey = &rgba[(std::size_t(100) * w + 20) * 4];
        EXPECT_NEAR(grey[0], 128, 3) << shot;
    }
}

}  // namespace
}  // namespace qv
