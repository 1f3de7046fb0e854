/*
 * Checks that parseArguments fills in the audio options, making the capture path absolute against
 * the working folder.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "core/command_line.h"

namespace qv {
namespace {

TEST(AudioOptions, CaptureMuteAndVolumeAreParsed) {
    const ParsedArguments p = parseArguments({"--audio-out", "out.wav", "--mute", "--volume", "40"});
    ASSERT_TRUE(p.error.empty()) << p.error;
    EXPECT_EQ(p.options.audioOut, (std::filesystem::current_path() / "out.wav").string());
    EXPECT_TRUE(p.options.mute);
    EXPECT_DOUBLE_EQ(p.options.volumePercent, 40);
    // Without arguments the volume is 100.
    EXPECT_DOUBLE_EQ(parseArguments({}).options.volumePercent, 100);
    // A switch without its value and a volume of 101, -1 or x must each leave an error.
    for (const std::vector<std::string>& bad :
         {std::vector<std::string>{"--audio-out"}, {"--volume"}, {"--volume", "101"}, {"--volume", "-1"}, {"--volume", "x"}})
        EXPECT_FALSE(parseArguments(bad).error.empty()) << bad.back();
}

}  // namespace
}  // namespace qv
