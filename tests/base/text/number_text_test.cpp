// Numbers typed on a command line: decimal only, the whole text, the range checked before anything
// can overflow. A text that is no number is told apart from a number outside the range.
#include "base/text/number_text.h"

#include <gtest/gtest.h>

#include <limits>

namespace qv {
namespace {

// BadFormat is about the characters and TooLarge about the value. TooLarge covers both ends of the
// range, so "0" where the range starts at 1 is TooLarge as well.
constexpr FailureKind kOk = FailureKind::None;
constexpr FailureKind kNotANumber = FailureKind::BadFormat;
constexpr FailureKind kOutOfRange = FailureKind::TooLarge;

// Each row brings its own range. The form of the text decides before its value does: "1000x"
// against a maximum of 100 is kNotANumber, although its digits pass 100 before the x is reached.
// The long rows sit on both sides of the 64-bit limits, where 9223372036854775807 is read and one
// more is kOutOfRange.
TEST(NumberText, WholeNumbersAreDecimalWholeAndInRange) {
    const struct {
        const char* text;
        // Both ends belong to the range: "100" passes with a maximum of 100. A negative minimum is
        // what allows a minus sign, so "-5" is read from -10 to 10 but is no number from 0 to 100.
        std::int64_t min, max;
        FailureKind kind;
        // Compared only for kOk rows; the 0 in the others is a filler.
        std::int64_t value;
    } cases[] = {
        {"1", 1, 100, kOk, 1},
        {"100", 1, 100, kOk, 100},
        {"010", 0, 100, kOk, 10},  // decimal, not octal
        {"0", 1, 100, kOutOfRange, 0},
        {"101", 1, 100, kOutOfRange, 0},
        {"", 1, 100, kNotANumber, 0},
        {"0x10", 0, 100, kNotANumber, 0},
        {"1e3", 0, 10000, kNotANumber, 0},
        {"+5", 0, 100, kNotANumber, 0},
        {"-5", 0, 100, kNotANumber, 0},  // no sign where the range has no negatives
        {"-5", -10, 10, kOk, -5},
        {"-11", -10, 10, kOutOfRange, 0},
        {"-", -10, 10, kNotANumber, 0},
        {" 5", 0, 100, kNotANumber, 0},
        {"5 ", 0, 100, kNotANumber, 0},
        {"5x", 0, 100, kNotANumber, 0},
        {"1000x", 0, 100, kNotANumber, 0},  // past the range before the bad character
        {"inf", 0, 100, kNotANumber, 0},
        {"nan", 0, 100, kNotANumber, 0},
        {"1.0", 0, 100, kNotANumber, 0},
        {"99999999999999999999999999", 0, INT64_MAX, kOutOfRange, 0},
        {"9223372036854775807", 0, INT64_MAX, kOk, INT64_MAX},
        {"9223372036854775808", 0, INT64_MAX, kOutOfRange, 0},
        {"-9223372036854775808", INT64_MIN, INT64_MAX, kOk, INT64_MIN},
        {"-9223372036854775809", INT64_MIN, INT64_MAX, kOutOfRange, 0},
        {"18446744073709551616", 0, INT64_MAX, kOutOfRange, 0},
    };
    for (const auto& c : cases) {
        // No row expects 12345, so both a missing write on success and a stray write on failure
        // show up.
        std::int64_t v = 12345;
        const Result read = parseWholeNumber("--n", c.text, c.min, c.max, v);
        EXPECT_EQ(read.kind, c.kind) << "'" << c.text << "': " << failureKindName(read.kind);
        if (c.kind == kOk) {
            EXPECT_EQ(v, c.value) << c.text;
        } else {
            EXPECT_EQ(v, 12345) << c.text;  // untouched
            EXPECT_NE(read.message.find("--n takes a whole number"), std::string::npos) << read.message;
            EXPECT_NE(read.message.find(std::string("'") + c.text + "'"), std::string::npos) << read.message;
        }
    }
}

// The lower bound 0 is itself refused, hence kOutOfRange for "0" and "0.0", while the upper bound
// 1000000 is accepted and 1000000.5 is not.
TEST(NumberText, DecimalNumbersHaveNoExponentsOrInfinities) {
    // The largest double has 309 digits before the point. This string and the next are named
    // objects because the table keeps only their c_str() pointers, which must stay valid through
    // the loop.
    const std::string huge(400, '9');  // past every double
    // The value is 1e-61, which a double can hold and which is above 0, yet the result is
    // kOutOfRange and not kNotANumber, since the characters themselves are well formed.
    const std::string longFraction = "0." + std::string(60, '0') + "1";  // past the longest text read
    const struct {
        const char* text;
        FailureKind kind;
        double value;
    } cases[] = {
        {"16.667", kOk, 16.667},
        {"5", kOk, 5},
        {".5", kOk, 0.5},
        {"5.", kOk, 5},
        {"1000000", kOk, 1000000},
        {"0", kOutOfRange, 0},
        {"0.0", kOutOfRange, 0},
        {"1000000.5", kOutOfRange, 0},
        {"1e3", kNotANumber, 0},
        {"inf", kNotANumber, 0},
        {"nan", kNotANumber, 0},
        {"-1", kNotANumber, 0},
        {"", kNotANumber, 0},
        {".", kNotANumber, 0},
        {"0x10", kNotANumber, 0},
        {"1,5", kNotANumber, 0},
        {huge.c_str(), kOutOfRange, 0},
        {longFraction.c_str(), kOutOfRange, 0},
    };
    for (const auto& c : cases) {
        double v = -1;
        const Result read = parseDecimalNumber("--step", c.text, 0, false, 1000000, v);
        EXPECT_EQ(read.kind, c.kind) << "'" << c.text << "': " << failureKindName(read.kind);
        if (c.kind == kOk) EXPECT_DOUBLE_EQ(v, c.value) << c.text;
        else EXPECT_NE(read.message.find("--step takes a decimal number above 0"), std::string::npos) << read.message;
    }
}

// Leading zeros stay decimal here too, so "038" gives 38. An empty item at the start, middle or
// end makes the whole list kNotANumber.
TEST(NumberText, ListsAreCommaSeparatedWholeNumbers) {
    std::vector<int> keys;
    EXPECT_TRUE(parseWholeNumberList("--hold", "37,038,255", 0, 255, keys));
    EXPECT_EQ(keys, (std::vector<int>{37, 38, 255}));
    const struct {
        const char* text;
        FailureKind kind;
    } bad[] = {
        {"", kNotANumber},    {",", kNotANumber},      {"37,", kNotANumber},  {",37", kNotANumber},
        {"37,,38", kNotANumber}, {"256", kOutOfRange}, {"37,256", kOutOfRange}, {"0x25", kNotANumber},
        {"37;38", kNotANumber}, {"-1", kNotANumber},
    };
    for (const auto& c : bad) {
        // A fresh vector for each row, so that the emptiness check below catches partial results:
        // "37,256" must not leave the valid 37 behind.
        std::vector<int> none;
        const Result read = parseWholeNumberList("--hold", c.text, 0, 255, none);
        EXPECT_EQ(read.kind, c.kind) << "'" << c.text << "': " << failureKindName(read.kind);
        // Both kinds of failure share one message, and it quotes the whole list rather than the
        // item that failed.
        EXPECT_EQ(read.message, std::string("--hold takes whole numbers from 0 to 255 separated by commas, not '") +
                                    c.text + "'");
        EXPECT_TRUE(none.empty()) << c.text;
    }
}

}  // namespace
}  // namespace qv
