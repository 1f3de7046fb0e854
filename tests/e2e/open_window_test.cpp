// The File menu's commands in a real window on a virtual display with the real clock, driven from the
// keyboard as a user drives them: a movie chosen in its own folder and music chosen while the demo plays
// must leave the scene on the screen, never an empty grey picture or a row of boxes.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "base/fs/path_resolver.h"
#include "platform/gfx/png_file.h"
#include "tests/support/temp_folder.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

// The share of the 640 x 480 picture (the bottom of the window, below the menu strip) that is not the
// empty world's grey (128, 128, 128).
double sceneShare(const fs::path& shot) {
    std::uint32_t w = 0, h = 0;
    std::vector<std::uint8_t> rgba;
    if (!gfx::readPng(shot.string(), w, h, rgba) || w < 640 || h < 480) return -1;
    const std::uint32_t top = h - 480;
    long scene = 0;
    for (std::uint32_t y = top; y < h; ++y) {
        for (std::uint32_t x = 0; x < 640; ++x) {
            const std::uint8_t* p = &rgba[(std::size_t(y) * w + x) * 4];
            const auto near = [](std::uint8_t c) { return c >= 124 && c <= 132; };
            if (!(near(p[0]) && near(p[1]) && near(p[2]))) ++scene;
        }
    }
    return static_cast<double>(scene) / (640.0 * 480.0);
}

// Runs the demo in a window, sends the keys of `steps` (xdotool key names, one step a line; "pause N"
// waits N seconds; "await TEXT" waits up to a minute for a line of the log holding TEXT after the last
// key; "drop PATH" drops the file on the window as a file manager does), then takes `shots` screenshots a
// second apart. Boxes still up are then answered,
// so that what they said reaches the log.
fs::path runWithKeys(const std::string& name, const std::string& arguments, const std::vector<std::string>& steps,
                     int shots) {
    const fs::path dir = test::makeTempFolder(name);
    std::string body = "#!/bin/sh\n\"" + std::string(QV_BIN_DIR) + "/quorvane\" " + arguments + " >\"" +
                       (dir / "run.log").string() + "\" 2>&1 &\npid=$!\n"
                       "wid=$(timeout 120 xdotool search --sync --onlyvisible --pid $pid | head -1)\n"
                       "sleep 2\nxdotool windowfocus --sync $wid\n";
    // Each key waits for the program: on a loaded machine a dialog takes its time to come up.
    const std::string log = (dir / "run.log").string();
    for (const std::string& s : steps) {
        if (s.rfind("pause ", 0) == 0)
            body += "sleep " + s.substr(6) + "\n";
        else if (s.rfind("drop ", 0) == 0)
            body += "\"" + std::string(QV_BIN_DIR) + "/qv_xdnd_drop\" $wid '" + s.substr(5) +
                    "' >>\"" + (dir / "drop.log").string() + "\" 2>&1 || echo \"drop failed: $?\" >>\"" +
                    (dir / "drop.log").string() + "\"\nsleep 1\nlines=$(wc -l < \"" + log + "\")\n";
        else if (s.rfind("await ", 0) == 0)
            body += "for i in $(seq 120); do tail -n +$((lines + 1)) \"" + log + "\" | grep -qF '" + s.substr(6) +
                    "' && break; sleep 0.5; done\n";
        else
            body += "xdotool key " + s + "\nsleep 1\nlines=$(wc -l < \"" + log + "\")\n";
    }
    for (int i = 0; i < shots; ++i)
        body += "import -window root \"" + (dir / ("shot" + std::to_string(i) + ".png")).string() + "\"\nsleep 1\n";
    body += "for i in 1 2 3; do xdotool key Return; sleep 0.5; done\nkill $pid\nwait $pid\nexit 0\n";
    test::writeFile(dir / "run.sh", body);
    const std::string command = "xvfb-run -a -n " + std::to_string(100 + getpid() % 800) +
                                " -s '-screen 0 640x500x24' sh '" + (dir / "run.sh").string() + "' 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << command << " (xvfb, xdotool and imagemagick: scripts/install-deps.sh)";
    return dir;
}

void expectTheSceneShows(const fs::path& dir, int shots) {
    std::string log;
    readContentFile((dir / "run.log").string(), log);
    EXPECT_EQ(log.find("を開くことができませんでした"), std::string::npos) << log;
    for (int i = 0; i < shots; ++i) {
        const fs::path shot = dir / ("shot" + std::to_string(i) + ".png");
        // The scene covers most of the picture; the empty world is all grey.
        EXPECT_GT(sceneShare(shot), 0.4) << shot;
    }
}

// The dialog starts in the data folder: "..", then Bump, BumpGround, Demo; the last file of Demo is the
// one the filter takes (Scene2.ZKV, theme.mid).
const std::vector<std::string> kIntoDemoAndTakeTheLastFile = {"Home", "Down", "Down", "Down", "Return", "End", "Return"};

TEST(OpenWindow, AMovieChosenInItsFolderPlaysWhole) {
    std::vector<std::string> steps = {"F10", "Down", "Return"};  // ファイル → ZKV
    steps.insert(steps.end(), kIntoDemoAndTakeTheLastFile.begin(), kIntoDemoAndTakeTheLastFile.end());
    steps.push_back("await movie Scene2.ZKV");
    steps.push_back("pause 3");
    const fs::path dir = runWithKeys("e2e-open-movie", "--verbose --data \"" + std::string(QV_BIN_DIR) + "/Data\"", steps, 3);
    expectTheSceneShows(dir, 3);
    std::string log;
    readContentFile((dir / "run.log").string(), log);
    EXPECT_NE(log.find("movie Scene2.ZKV"), std::string::npos) << log;
    EXPECT_NE(log.find("Demo\\stage.zkp found in the data folder"), std::string::npos) << log;
}

TEST(OpenWindow, MusicChosenFromTheMenuKeepsTheChainGoing) {
    std::vector<std::string> steps = {"F10", "Down", "Down", "Return"};  // ファイル → MID ( MCI )
    steps.insert(steps.end(), kIntoDemoAndTakeTheLastFile.begin(), kIntoDemoAndTakeTheLastFile.end());
    // The playing movie comes to its end after the music was chosen and its next movie plays.
    steps.push_back("await movie Demo\\Scene2.ZKV");
    steps.push_back("pause 3");
    const fs::path dir = runWithKeys(
        "e2e-open-music", "--verbose --start-frame 300 --data \"" + std::string(QV_BIN_DIR) + "/Data\"", steps, 3);
    expectTheSceneShows(dir, 3);
    std::string log;
    readContentFile((dir / "run.log").string(), log);
    const std::size_t chosen = log.find("music chosen: " + std::string(QV_BIN_DIR) + "/Data/Demo/theme.mid");
    ASSERT_NE(chosen, std::string::npos) << log;
    EXPECT_NE(log.find("movie Demo\\Scene2.ZKV", chosen), std::string::npos) << log;
}

TEST(OpenWindow, FilesDroppedOnTheWindowOpenAsTheMenuWouldOpenThem) {
    if (!fs::exists(fs::path(QV_BIN_DIR) / "qv_xdnd_drop"))
        GTEST_SKIP() << "the drop sender qv_xdnd_drop is built only with the X11 headers (libx11-dev: "
                        "scripts/install-deps.sh)";
    const std::string data = std::string(QV_BIN_DIR) + "/Data";
    const fs::path dir = runWithKeys("e2e-open-drop", "--verbose --data \"" + data + "\"",
                                     {"drop " + data + "/Demo/Scene2.ZKV", "await movie Scene2.ZKV", "pause 3"}, 2);
    std::string drops;
    readContentFile((dir / "drop.log").string(), drops);
    EXPECT_EQ(drops.find("drop failed"), std::string::npos) << drops;
    expectTheSceneShows(dir, 2);
    std::string log;
    readContentFile((dir / "run.log").string(), log);
    EXPECT_NE(log.find("dropped: " + data + "/Demo/Scene2.ZKV"), std::string::npos) << log;
    EXPECT_NE(log.find("Demo\\stage.zkp found in the data folder"), std::string::npos) << log;

    // A picture is refused in a box that names it and says what it is; the movie plays on.
    const fs::path refused = runWithKeys("e2e-open-drop-refused", "--verbose --data \"" + data + "\"",
                                         {"drop " + data + "/Demo/banner.png", "pause 1"}, 0);
    readContentFile((refused / "run.log").string(), log);
    EXPECT_NE(log.find(data + "/Demo/banner.png\nこのファイルは開くことができません（it is a PNG image;"), std::string::npos)
        << log;
}

}  // namespace
}  // namespace qv
