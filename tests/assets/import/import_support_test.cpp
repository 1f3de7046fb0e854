// Number reading as the C library's atof and sscanf read numbers, which the text formats rely on.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "assets/import/import_support.h"

namespace qv {
namespace {

TEST(ImportNumbers, DecimalsReadAsAtofReadsThem) {
    const char* cases[] = {"0",           "1.5",        "-2.25",       "  \t+3.75xyz",  "10.000000",
                           "0.1",         "123456.789012", "-0.000001", "5.",            ".5",
                           "1e3",         "-2.5E-2",    "12345678901234567890.5", "0.30000000000000004441",
                           "",            "-",          "abc",         "1.2.3",        "99999999999999999",
                           "3.4028235e38", "1e400",     "+-1",         "-0.0",         "7\n"};
    for (const char* c : cases) {
        const double expected = std::atof(c);
        const double got = import::parseDecimal(c);
        if (std::string(c) == "1e400") {
            EXPECT_EQ(got, 0) << c;  // out of range reads as 0, never as infinity
            continue;
        }
        EXPECT_EQ(got, expected) << c;
        EXPECT_EQ(static_cast<float>(got), static_cast<float>(expected)) << c;
    }
}

TEST(ImportNumbers, ScannerStopsAtTheFirstFailure) {
    import::NumberScanner s(" 1 -2.5 x 4");
    EXPECT_EQ(s.integer(), 1);
    EXPECT_EQ(s.decimal(), -2.5);
    EXPECT_EQ(s.decimal(), 0);
    EXPECT_EQ(s.integer(), 0);  // 4 is never reached, as sscanf stops at x
    const char* ints[] = {"42", " -7)", "+3", "x", "", "2147483648", "-12abc"};
    for (const char* c : ints) {
        const long expected = std::strtol(c, nullptr, 10);
        const int clamped = expected > 2147483647L ? 2147483647 : static_cast<int>(expected);
        EXPECT_EQ(import::parseInteger(c), clamped) << c;
    }
}

TEST(ImportLines, LinesAreCutAfterTheirLineFeedOrAtTheLimit) {
    import::LineReader r("abc\ndefghij\n\nk");
    std::string_view line;
    std::vector<std::string> got;
    while (r.next(line, 4)) got.emplace_back(line);
    EXPECT_EQ(got, (std::vector<std::string>{"abc\n", "defg", "hij\n", "\n", "k"}));
}

// Over a file the lines are those of the same text in memory, also where a line runs across the
// 64 KiB pieces the file is read in.
TEST(ImportLines, AFileReadInPiecesGivesTheLinesOfTheWholeText) {
    std::string text;
    for (int i = 0; text.size() < 300 * 1024; ++i) text += std::string(static_cast<std::size_t>(i * 37 % 1500), 'a' + i % 26) + "\r\n";
    text += "no line feed at the end";
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    std::fwrite(text.data(), 1, text.size(), file);
    std::rewind(file);
    for (std::size_t maxChars : {std::size_t{1}, std::size_t{1023}, std::size_t{70000}}) {
        std::rewind(file);
        import::LineReader whole(text), pieces(file);
        std::string_view a, b;
        std::size_t lines = 0;
        for (;;) {
            const bool more = whole.next(a, maxChars);
            ASSERT_EQ(pieces.next(b, maxChars), more) << "line " << lines << " of at most " << maxChars;
            if (!more) break;
            ASSERT_EQ(a, b) << "line " << lines << " of at most " << maxChars;
            ++lines;
        }
        EXPECT_GT(lines, 300u);
    }
    std::fclose(file);
}

}  // namespace
}  // namespace qv
