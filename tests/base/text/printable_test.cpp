/*
 * Runs printableText over a table of byte strings, from terminal control sequences to UTF-8 names
 * that must pass unchanged.
 */
#include <gtest/gtest.h>

#include "base/text/printable.h"

namespace qv {
namespace {

TEST(PrintableText, ControlBytesAndEscapeSequencesAreWrittenOut) {
    const struct {
        // A std::string, since one input holds a NUL and needs its explicit length of 8.
        std::string in;
        // When true, newlines and tabs stay; when false, a newline becomes \x0A.
        bool keepLines;
        std::string out;
    } cases[] = {
        {"plain 名前.zkp", true, "plain 名前.zkp"},
        {"\x1b]0;owned\x07title", true, "\\x1B]0;owned\\x07title"},
        {"\x1b[2J\x1b[31mred", true, "\\x1B[2J\\x1B[31mred"},
        {"a\rb\bc\x7f", true, "a\\x0Db\\x08c\\x7F"},
        {"two\nlines\tand a tab", true, "two\nlines\tand a tab"},
        {"two\nlines", false, "two\\x0Alines"},
        {"csi \xC2\x9B" "31m", true, "csi \\xC2\\x9B31m"},  // the eight-bit CSI of UTF-8
        {"\xC2\xA9 stays", true, "\xC2\xA9 stays"},            // a printable character that shares the lead byte
        {std::string("nul\0byte", 8), true, "nul\\x00byte"},
    };
    for (const auto& c : cases) EXPECT_EQ(printableText(c.in, c.keepLines), c.out) << c.out;
}

}  // namespace
}  // namespace qv
