// The picture's place on a real virtual screen with the real clock: full screen (Alt+Enter) on screens
// of other shapes, with a window manager from Debian and without one, and the inspector beside the
// picture. Screenshots of the whole screen, keys sent with xdotool.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "base/window/picture_fit.h"
#include "platform/gfx/png_file.h"
#include "tests/support/temp_folder.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

struct Shot {
    std::uint32_t width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
    const std::uint8_t* at(int x, int y) const { return &rgba[(std::size_t(y) * width + x) * 4]; }
};

// Runs the program with `arguments` on a screen of `screen` (WxH), under openbox when `withManager`,
// runs the shell lines `actions` (xdotool's keys) two seconds after the window shows, and takes a
// screenshot three seconds later. The program reads its settings from an empty folder.
Shot screenAfter(const std::string& name, const std::string& screen, bool withManager, const std::string& arguments,
                 const std::string& actions) {
    const fs::path dir = test::makeTempFolder(name);
    const fs::path shot = dir / "screen.png";
    std::string body = "#!/bin/sh\nexport XDG_CONFIG_HOME=\"" + (dir / "config").string() + "\"\n";
    if (withManager) body += "openbox >\"" + (dir / "wm.log").string() + "\" 2>&1 &\nwm=$!\nsleep 2\n";
    body += "\"" + std::string(QV_BIN_DIR) + "/quorvane\" " + arguments + " >\"" + (dir / "run.log").string() +
            "\" 2>&1 &\npid=$!\n"
            // Counted from the window's first showing, however long a loaded machine takes to start it.
            "timeout 60 xdotool search --sync --onlyvisible --pid $pid >/dev/null\nsleep 2\n";
    body += actions;
    body += "sleep 3\nimport -window root \"" + shot.string() + "\"\nkill $pid\nwait $pid\n";
    if (withManager) body += "kill $wm\nwait $wm\n";
    body += "exit 0\n";
    test::writeFile(dir / "run.sh", body);
    const std::string command = "xvfb-run -a -n " + std::to_string(100 + getpid() % 800) + " -s '-screen 0 " + screen +
                                "x24' sh '" + (dir / "run.sh").string() + "' 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << command << " (xvfb, openbox, imagemagick: scripts/install-deps.sh)";
    Shot s;
    EXPECT_TRUE(gfx::readPng(shot.string(), s.width, s.height, s.rgba)) << shot;
    return s;
}

bool black(const std::uint8_t* p) { return p[0] < 4 && p[1] < 4 && p[2] < 4; }

// The longest run of ink (light pixels) in row y between x0 and x1.
int longestInkRun(const Shot& s, int y, int x0, int x1) {
    int best = 0, run = 0;
    for (int x = x0; x <= x1; ++x) {
        const std::uint8_t* p = s.at(x, y);
        run = p[0] > 150 && p[1] > 150 && p[2] > 150 ? run + 1 : 0;
        best = std::max(best, run);
    }
    return best;
}

// The capital B of the movie panel's "Break at this frame", the third button of its row, right of x0:
// whole, its top, middle and bottom bars each one run of ink from the stem (a face's hinting that drops
// the bars draws it as an R or a stem). False when the button is not found.
bool capitalBIsWhole(const Shot& s, int x0, std::string& why) {
    auto button = [&](int x, int y) {
        const std::uint8_t* p = s.at(x, y);
        return std::abs(p[0] - 35) < 4 && std::abs(p[1] - 69) < 4 && std::abs(p[2] - 109) < 4;
    };
    for (int y = 0; y < int(s.height); ++y) {
        // Runs of the button colour at least 40 pixels long: a row through the buttons' padding.
        std::vector<std::pair<int, int>> runs;
        for (int x = x0, start = -1; x <= int(s.width); ++x) {
            const bool in = x < int(s.width) && button(x, y);
            if (in && start < 0) start = x;
            if (!in && start >= 0) {
                if (x - start >= 40) runs.push_back({start, x - 1});
                start = -1;
            }
        }
        if (runs.size() < 3) continue;
        const auto [bx0, bx1] = runs[2];
        int by1 = y;
        while (by1 + 1 < int(s.height) && button(bx0 + 1, by1 + 1)) ++by1;
        // The B: the first columns with ink, up to the first column without.
        int c0 = -1, c1 = -1;
        for (int x = bx0; x <= bx1; ++x) {
            bool ink = false;
            for (int yy = y; yy <= by1 && !ink; ++yy) ink = longestInkRun(s, yy, x, x) > 0;
            if (ink && c0 < 0) c0 = x;
            if (!ink && c0 >= 0) {
                c1 = x - 1;
                break;
            }
        }
        if (c0 < 0 || c1 < 0) return why = "no letters in the button", false;
        int top = -1, bottom = -1;
        for (int yy = y; yy <= by1; ++yy)
            if (longestInkRun(s, yy, c0, c1) > 0) {
                if (top < 0) top = yy;
                bottom = yy;
            }
        const int width = c1 - c0 + 1, height = bottom - top + 1;
        int middle = 0;
        for (int yy = top + 2; yy <= bottom - 2; ++yy) middle = std::max(middle, longestInkRun(s, yy, c0, c1));
        why = "B of " + std::to_string(width) + " x " + std::to_string(height) + " pixels: top bar " +
              std::to_string(longestInkRun(s, top, c0, c1)) + ", middle " + std::to_string(middle) + ", bottom " +
              std::to_string(longestInkRun(s, bottom, c0, c1));
        return height >= 8 && width >= 4 && longestInkRun(s, top, c0, c1) >= width - 2 &&
               longestInkRun(s, bottom, c0, c1) >= width - 2 && middle >= width - 2;
    }
    return why = "no row of three buttons", false;
}

TEST(WindowLayout, FullScreenShowsTheWholePictureWithBlackBars) {
    struct Case {
        const char* screen;
        int width, height;
        bool withManager;
    };
    const Case cases[] = {
        {"1280x720", 1280, 720, false},
        {"1280x720", 1280, 720, true},
        {"1024x1024", 1024, 1024, false},
        {"1024x1024", 1024, 1024, true},
    };
    for (const Case& c : cases) {
        const std::string what = std::string(c.screen) + (c.withManager ? " under openbox" : " without a window manager");
        const Shot s = screenAfter("e2e-fullscreen", c.screen, c.withManager, "", "xdotool key --clearmodifiers alt+Return\n");
        ASSERT_EQ(s.width, std::uint32_t(c.width)) << what;
        ASSERT_EQ(s.height, std::uint32_t(c.height)) << what;
        // The 4:3 picture as large as the screen holds, centred.
        const PictureRect r = fitPicture(c.width, c.height, 4, 3);
        const int x0 = r.x, y0 = r.y, x1 = r.x + r.width, y1 = r.y + r.height;
        // The demo's top corners are its grey background: just inside them the picture, just outside a bar.
        for (const int x : {x0 + 2, x1 - 3}) {
            EXPECT_NEAR(s.at(x, y0 + 2)[0], 128, 6) << what << ": the picture's corner at " << x << "," << y0 + 2;
        }
        // Everything outside the picture is black: the whole bars, not the top-left of a larger picture.
        long outside = 0, dark = 0;
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x) {
                if (x >= x0 && x < x1 && y >= y0 && y < y1) continue;
                ++outside;
                dark += black(s.at(x, y));
            }
        ASSERT_GT(outside, 0) << what;
        EXPECT_EQ(dark, outside) << what << ": bars are black";
        // The picture fills its place: its bottom corners are not bar.
        EXPECT_FALSE(black(s.at(x0 + 2, y1 - 3)) && black(s.at(x1 - 3, y1 - 3))) << what;
    }
}

TEST(WindowLayout, TheInspectorSitsBesideThePictureWithoutCoveringIt) {
    // The window grows from 640 to 1280 pixels when the inspector opens and is moved to stay on the screen.
    const Shot s = screenAfter("e2e-inspector", "1280x500", false, "--inspector", "");
    ASSERT_EQ(s.width, 1280u);
    ASSERT_EQ(s.height, 500u);
    const int top = 20;  // the menu strip
    // The picture: the demo's opening as a run without the inspector shows it, its right edge the grey
    // background (the panels drawn over the picture used to cover it) and its title panel up.
    for (const int y : {top + 200, top + 300, top + 470}) EXPECT_NEAR(s.at(630, y)[0], 128, 6) << "picture edge at y " << y;
    const std::uint8_t* panel = s.at(320, top + 45);
    EXPECT_LT(panel[0], 90) << "no title panel";
    EXPECT_GT(panel[2], panel[0]) << "no title panel";
    // Right of it the panels: ImGui's dark backgrounds with light text, none of the picture's grey.
    long darkPixels = 0, textPixels = 0, greyPixels = 0, n = 0;
    for (int y = top; y < 500; ++y)
        for (int x = 640; x < 1280; ++x, ++n) {
            const std::uint8_t* p = s.at(x, y);
            darkPixels += p[0] < 60 && p[1] < 60 && p[2] < 70;
            textPixels += p[0] > 180 && p[1] > 180 && p[2] > 180;
            greyPixels += std::abs(p[0] - 128) < 3 && std::abs(p[1] - 128) < 3 && std::abs(p[2] - 128) < 3;
        }
    EXPECT_GT(double(darkPixels) / n, 0.5);
    EXPECT_GT(textPixels, 2000);
    EXPECT_LT(double(greyPixels) / n, 0.01);
    // The UI face draws its capitals whole: "Break at this frame" does not read "Rreak".
    std::string why;
    EXPECT_TRUE(capitalBIsWhole(s, 640, why)) << why;
}

// The longest message the engine has, the download command's with no address set, in its box in the
// 640 x 480 window: wrapped to the window, every line inside the box and the box inside the window.
TEST(WindowLayout, TheLongestMessageBoxIsWhollyOnTheScreen) {
    // Alt selects the bar, Right the second title (その他), Down drops it, Enter chooses its one item.
    const Shot s = screenAfter("e2e-message-box", "640x500", false, "",
                               "xdotool key alt\nsleep 0.3\nxdotool key Right\nsleep 0.3\nxdotool key Down\n"
                               "sleep 0.3\nxdotool key Return\n");
    ASSERT_EQ(s.width, 640u);
    ASSERT_EQ(s.height, 500u);
    auto boxColour = [](const std::uint8_t* p) { return p[0] == 240 && p[1] == 240 && p[2] == 240; };
    // The box's body: the rows where its background spans most of the width.
    int first = -1, last = -1;
    for (int y = 20; y < 500; ++y) {
        int n = 0;
        for (int x = 0; x < 640; ++x) n += boxColour(s.at(x, y));
        if (n > 640 * 6 / 10) {
            if (first < 0) first = y;
            last = y;
        }
    }
    ASSERT_GE(first, 0) << "no message box";
    EXPECT_GT(first, 20);
    EXPECT_LT(last, 499);
    // Its sides are inside the window: no box at the window's edge columns.
    int left = 640, right = -1;
    for (int y = first; y <= last; ++y)
        for (int x = 0; x < 640; ++x)
            if (boxColour(s.at(x, y))) left = std::min(left, x), right = std::max(right, x);
    EXPECT_GE(left, 4);
    EXPECT_LE(right, 635);
    // The text in lines of dark pixels: the two sentences, the second wrapped onto a line of its own
    // (so three lines), and the OK button's.
    int lines = 0;
    bool inLine = false;
    for (int y = first; y <= last; ++y) {
        bool ink = false;
        for (int x = left; x <= right && !ink; ++x) ink = s.at(x, y)[0] < 80 && s.at(x, y)[1] < 80 && s.at(x, y)[2] < 80;
        if (ink && !inLine) ++lines;
        inLine = ink;
    }
    EXPECT_GE(lines, 4);
}

}  // namespace
}  // namespace qv
