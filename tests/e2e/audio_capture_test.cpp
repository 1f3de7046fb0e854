/*
 * Runs the built program through the shell and judges it by its exit status and the sound file it
 * leaves. Two runs on the same empty data folder with a fixed step must agree byte for byte.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/support/temp_folder.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

// Returns the whole file, or an empty string if it cannot be opened, which the caller's size check
// then catches.
std::string runCapture(const fs::path& data, const fs::path& wav) {
    const std::string command = std::string(QV_BIN_DIR) + "/quorvane --headless --data '" + data.string() +
                                "' --fixed-step 16.667 --frames 30 --audio-out '" + wav.string() + "' 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    std::ifstream in(wav, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(AudioCapture, AHeadlessRunWritesTheSameWavFileEveryTime) {
    const fs::path dir = test::makeTempFolder("e2e-capture");
    fs::create_directories(dir / "Data");
    const std::string first = runCapture(dir / "Data", dir / "a.wav");
    const std::string second = runCapture(dir / "Data", dir / "b.wav");
    // 29 passes of 16.667 ms after the first: floor(483.343 x 44.1) = 21315 frames of 4 bytes.
    ASSERT_EQ(first.size(), 44u + 21315u * 4u);
    EXPECT_EQ(first.compare(0, 4, "RIFF"), 0);
    // Starts at byte 8 because bytes 4 to 7 hold the RIFF size.
    EXPECT_EQ(first.compare(8, 8, "WAVEfmt "), 0);
    // Compared as a bool, so a mismatch does not print two files of 85304 bytes.
    EXPECT_TRUE(first == second);
    // Nothing is left beside the file under its temporary name.
    int entries = 0;
    // Adds 1 for a regular file and 0 for the Data folder, leaving a.wav and b.wav.
    for (const auto& e : fs::directory_iterator(dir)) entries += e.is_regular_file();
    EXPECT_EQ(entries, 2);
}

TEST(AudioCapture, AFolderThatCannotBeWrittenStopsTheRunWithAReason) {
    const std::string command = std::string(QV_BIN_DIR) +
                                "/quorvane --headless --frames 2 --audio-out /nonexistent-folder/x.wav >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    EXPECT_NE(status, 0);
}

}  // namespace
}  // namespace qv
