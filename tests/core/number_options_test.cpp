// Every numeric option of the runtime takes decimal whole text within its range; anything else is a
// clear message naming the option and what was given.
#include <gtest/gtest.h>

#include "core/command_line.h"

namespace qv {
namespace {

struct OptionCase {
    const char* value;
    bool ok;
};

// Parses the option afresh for each row, so no row depends on another. An accepted value must
// leave the error empty.
void expectTable(const char* option, const std::vector<OptionCase>& table) {
    for (const auto& c : table) {
        const ParsedArguments p = parseArguments({option, c.value});
        if (c.ok) {
            EXPECT_TRUE(p.error.empty()) << option << " " << c.value << ": " << p.error;
        } else {
            // The quoted value is searched for with its quotes, so an empty value must still show
            // up as ''.
            EXPECT_NE(p.error.find(option), std::string::npos) << option << " " << c.value << ": " << p.error;
            EXPECT_NE(p.error.find(std::string("'") + c.value + "'"), std::string::npos) << p.error;
        }
    }
}

TEST(NumberOptions, FramesTable) {
    // The range is 1 to 1000000000, and the neighbour beyond each end is refused. The twenty-digit
    // value does not fit in 64 bits and must be refused, not wrapped into range.
    expectTable("--frames", {{"1", true}, {"600", true}, {"010", true}, {"1000000000", true}, {"0", false},
                             {"-1", false}, {"1000000001", false}, {"1e19", false}, {"1e3", false}, {"inf", false},
                             {"nan", false}, {"2.5", false}, {"0x10", false}, {"+5", false}, {" 5", false},
                             {"5 ", false}, {"", false}, {"99999999999999999999", false}});
    // Read as octal, 010 would be 8; the leading zero must not change the base.
    EXPECT_EQ(parseArguments({"--frames", "010"}).options.frames, 10);
}

TEST(NumberOptions, FixedStepTable) {
    // Fractions are allowed here, even without a leading digit, but exponents and a decimal comma
    // are not.
    expectTable("--fixed-step", {{"16.667", true}, {"1", true}, {".5", true}, {"1000000", true}, {"0", false},
                                 {"-1", false}, {"1000001", false}, {"inf", false}, {"nan", false}, {"1e3", false},
                                 {"0x10", false}, {"", false}, {"16,667", false}});
    EXPECT_DOUBLE_EQ(parseArguments({"--fixed-step", "16.667"}).options.fixedStepMs, 16.667);
}

TEST(NumberOptions, StartFrameTable) {
    // Zero is a valid start frame, unlike a frame count of zero; 18000 is the last one accepted.
    expectTable("--start-frame", {{"0", true}, {"18000", true}, {"010", true}, {"18001", false}, {"-1", false},
                                  {"1e3", false}, {"inf", false}, {"2.5", false}, {"0x10", false}, {"", false}});
    EXPECT_EQ(parseArguments({"--start-frame", "010"}).options.startFrame, 10);
}

}  // namespace
}  // namespace qv
