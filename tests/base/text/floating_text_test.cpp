// Numbers read from text as std::from_chars reads them, on every standard library: where the number
// ends, its value, and the values that do not fit.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "base/text/floating_text.h"

namespace qv {
namespace {

TEST(FloatingText, ReadsWhatFromCharsReads) {
    struct Case {
        const char* text;
        int length;    // characters taken; -1: no number
        double value;  // NaN: a NaN
        bool outOfRange;
    };
    const double nan = std::nan("");
    const Case cases[] = {
        {"1.5", 3, 1.5, false},        {"-0.25e2", 7, -25.0, false},  {".5", 2, 0.5, false},
        {"5.", 2, 5.0, false},         {"12abc", 2, 12.0, false},     {"1e", 1, 1.0, false},
        {"1e+", 1, 1.0, false},        {"2E-1x", 4, 0.2, false},      {"0x10", 1, 0.0, false},
        {"inf", 3, HUGE_VAL, false},   {"-Infinity", 9, -HUGE_VAL, false}, {"nan", 3, nan, false},
        {"nan(abc)", 8, nan, false},   {"nan(", 3, nan, false},       {"1e-310", 6, 1e-310, false},
        {"0.1", 3, 0.1, false},        {"123456789012345678901234", 24, 123456789012345678901234.0, false},
        {"1e400", 5, 7.0, true},       {"-1e400", 6, 7.0, true},      {"1e-400", 6, 7.0, true},
        {"", -1, 7.0, false},          {".", -1, 7.0, false},         {"+1", -1, 7.0, false},
        {" 1", -1, 7.0, false},        {"-", -1, 7.0, false},         {"e5", -1, 7.0, false},
    };
    for (const Case& c : cases) {
        double value = 7.0;
        const char* end = c.text + std::strlen(c.text);
        const FloatingRead read = readFloating(c.text, end, value);
        if (c.length < 0) {
            EXPECT_EQ(read.end, nullptr) << c.text;
            continue;
        }
        EXPECT_EQ(read.end, c.text + c.length) << c.text;
        EXPECT_EQ(read.outOfRange, c.outOfRange) << c.text;
        if (std::isnan(c.value)) EXPECT_TRUE(std::isnan(value)) << c.text;
        else EXPECT_EQ(value, c.value) << c.text;
    }
}

TEST(FloatingText, StopsAtTheEndItIsGiven) {
    const char text[] = "12345";
    double value = 0;
    const FloatingRead read = readFloating(text, text + 3, value);
    EXPECT_EQ(read.end, text + 3);
    EXPECT_EQ(value, 123.0);
}

TEST(FloatingText, FloatsRoundOnceToTheNearestFloat) {
    struct Case {
        const char* text;
        float value;
        bool outOfRange;
    };
    // 1.00000005960464477539 lies just above the midpoint of 1 and the next float: a detour through
    // double rounds it to the midpoint and then to 1; read directly it goes up.
    const Case cases[] = {
        {"1.000000059604644775390625001", 1.00000012f, false},
        {"3.4028235e38", 3.4028235e38f, false},
        {"3.5e38", 9.0f, true},
        {"1e-50", 9.0f, true},
    };
    for (const Case& c : cases) {
        float value = 9.0f;
        const FloatingRead read = readFloating(c.text, c.text + std::strlen(c.text), value);
        EXPECT_EQ(read.outOfRange, c.outOfRange) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
}

}  // namespace
}  // namespace qv
