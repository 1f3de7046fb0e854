// Numbers typed on a command line: decimal only, the whole text, the range checked before anything
// can overflow.
#include "base/text/number_text.h"

#include <gtest/gtest.h>

#include <limits>

namespace qv {
namespace {

TEST(NumberText, WholeNumbersAreDecimalWholeAndInRange) {
    const struct {
        const char* text;
        std::int64_t min, max;
        bool ok;
        std::int64_t value;
    } cases[] = {
        {"1", 1, 100, true, 1},
        {"100", 1, 100, true, 100},
        {"010", 0, 100, true, 10},  // decimal, not octal
        {"0", 1, 100, false, 0},
        {"101", 1, 100, false, 0},
        {"", 1, 100, false, 0},
        {"0x10", 0, 100, false, 0},
        {"1e3", 0, 10000, false, 0},
        {"+5", 0, 100, false, 0},
        {"-5", 0, 100, false, 0},
        {"-5", -10, 10, true, -5},
        {"-11", -10, 10, false, 0},
        {" 5", 0, 100, false, 0},
        {"5 ", 0, 100, false, 0},
        {"5x", 0, 100, false, 0},
        {"inf", 0, 100, false, 0},
        {"nan", 0, 100, false, 0},
        {"1.0", 0, 100, false, 0},
        {"99999999999999999999999999", 0, INT64_MAX, false, 0},
        {"9223372036854775807", 0, INT64_MAX, true, INT64_MAX},
        {"9223372036854775808", 0, INT64_MAX, false, 0},
        {"-9223372036854775808", INT64_MIN, INT64_MAX, true, INT64_MIN},
        {"-9223372036854775809", INT64_MIN, INT64_MAX, false, 0},
        {"18446744073709551616", 0, INT64_MAX, false, 0},
    };
    for (const auto& c : cases) {
        std::int64_t v = 12345;
        std::string error;
        EXPECT_EQ(parseWholeNumber("--n", c.text, c.min, c.max, v, error), c.ok) << "'" << c.text << "'";
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        } else {
            EXPECT_EQ(v, 12345) << c.text;  // untouched
            EXPECT_NE(error.find("--n takes a whole number"), std::string::npos) << error;
            EXPECT_NE(error.find(std::string("'") + c.text + "'"), std::string::npos) << error;
        }
    }
}

TEST(NumberText, DecimalNumbersHaveNoExponentsOrInfinities) {
    const std::string huge(400, '9');  // past every double
    const struct {
        const char* text;
        bool ok;
        double value;
    } cases[] = {
        {"16.667", true, 16.667}, {"5", true, 5}, {".5", true, 0.5}, {"5.", true, 5}, {"1000000", true, 1000000},
        {"0", false, 0},          {"0.0", false, 0}, {"1000000.5", false, 0}, {"1e3", false, 0}, {"inf", false, 0},
        {"nan", false, 0},        {"-1", false, 0}, {"", false, 0}, {".", false, 0}, {"0x10", false, 0},
        {"1,5", false, 0},        {huge.c_str(), false, 0},
    };
    for (const auto& c : cases) {
        double v = -1;
        std::string error;
        EXPECT_EQ(parseDecimalNumber("--step", c.text, 0, false, 1000000, v, error), c.ok) << "'" << c.text << "'";
        if (c.ok) EXPECT_DOUBLE_EQ(v, c.value) << c.text;
        else EXPECT_NE(error.find("--step takes a decimal number above 0"), std::string::npos) << error;
    }
}

TEST(NumberText, ListsAreCommaSeparatedWholeNumbers) {
    std::vector<int> keys;
    std::string error;
    EXPECT_TRUE(parseWholeNumberList("--hold", "37,038,255", 0, 255, keys, error));
    EXPECT_EQ(keys, (std::vector<int>{37, 38, 255}));
    for (const char* bad : {"", ",", "37,", ",37", "37,,38", "256", "0x25", "37;38", "-1"}) {
        std::vector<int> none;
        EXPECT_FALSE(parseWholeNumberList("--hold", bad, 0, 255, none, error)) << bad;
        EXPECT_TRUE(none.empty()) << bad;
    }
}

}  // namespace
}  // namespace qv
