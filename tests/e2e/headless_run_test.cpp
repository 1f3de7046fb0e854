/*
 * Starts the built program as a separate process and checks its exit status and the centre pixel
 * of its screenshot, which shows how far the opening fade has come.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/gfx/png_file.h"
#include "tests/support/temp_folder.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

// Signed, so that -1 can stand for a picture that could not be read.
struct Pixel {
    int r, g, b;
};

// Runs the real program headless on a data folder and reads back its screenshot.
Pixel centreOfRun(const fs::path& data, int frames, const fs::path& shot) {
    const std::string command = std::string(QV_BIN_DIR) + "/quorvane --headless --data '" + data.string() +
                                "' --fixed-step 16.667 --frames " + std::to_string(frames) + " --screenshot '" +
                                shot.string() + "' 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    std::uint32_t w = 0, h = 0;
    std::vector<std::uint8_t> rgba;
    EXPECT_TRUE(gfx::readPng(shot.string(), w, h, rgba)) << shot;
    EXPECT_EQ(w, 640u);
    EXPECT_EQ(h, 480u);
    // Keeps the index below inside the buffer when reading failed.
    if (rgba.size() < std::size_t(w) * h * 4 || w == 0) return {-1, -1, -1};
    // For 640 x 480 this is (240 x 640 + 320) x 4 = 615680.
    const std::size_t i = (std::size_t(h / 2) * w + w / 2) * 4;
    return {rgba[i], rgba[i + 1], rgba[i + 2]};
}

TEST(HeadlessRun, AnEmptyDataFolderFadesInToGrey) {
    const fs::path dir = test::makeTempFolder("e2e-empty");
    fs::create_directories(dir / "Data");
    // 59 steps of 0.03 pass 1 at the 34th, so the black is gone.
    const Pixel last = centreOfRun(dir / "Data", 60, dir / "last.png");
    EXPECT_NEAR(last.r, 128, 2);
    EXPECT_NEAR(last.g, 128, 2);
    EXPECT_NEAR(last.b, 128, 2);
    // Five frames in, four steps of 0.03 have run: 255 - trunc(0.12 x 255) = 225 of black over grey.
    const Pixel early = centreOfRun(dir / "Data", 5, dir / "early.png");
    // The integer result is 15, so 12 to 18 passes.
    EXPECT_NEAR(early.r, 128 * 30 / 255, 3);
    EXPECT_LT(early.r, last.r);
}

TEST(HeadlessRun, BadOptionsExitWithStatusTwo) {
    const std::string command = std::string(QV_BIN_DIR) + "/quorvane --frames nope >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    // The exit status has a meaning only if the process ended normally.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2);
}

}  // namespace
}  // namespace qv
