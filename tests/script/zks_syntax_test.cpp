// The text form's literals, as the assembler reads them.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "script/zks_syntax.h"

namespace qv {
namespace {

// Each literal is given as it would stand in the source, outer quotes included. In "a\" the last
// quote still counts as the closing one, which leaves the backslash with nothing to escape.
TEST(ZksSyntax, TextLiteralsReadBackOrSayWhatIsWrong) {
    struct Case {
        std::string literal;
        const char* bytes;    // the text read, or null when refused
        std::int32_t length;  // the stored length read
        const char* why;      // the reason of a refusal
    };
    const Case cases[] = {
        {"\"plain\"", "plain", 5, nullptr},
        {"\"\\n\\t\\\\\\\"\\x41\"", "\n\t\\\"A", 5, nullptr},
        {"empty(-3)", "", -3, nullptr},
        {"empty(0)", "", 0, nullptr},
        {"empty(1)", nullptr, 0, "empty(N) needs N of 0 or less"},
        {"plain", nullptr, 0, "expected a text in double quotes"},
        {"\"", nullptr, 0, "expected a text in double quotes"},
        {"\"a\"b\"", nullptr, 0, "a double quote inside a text must be written \\\""},
        {"\"a\\\"", nullptr, 0, "a text ends in a lone backslash"},
        {"\"\\x4\"", nullptr, 0, "\\x needs two hexadecimal digits"},
        {"\"\\q\"", nullptr, 0, "unknown escape \\q"},
        {"\"\xC3\"", nullptr, 0,
         "a text is not valid UTF-8 or holds characters Shift-JIS lacks (write bytes as \\xNN)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.literal);
        ZksText text;
        const Result r = zks::parseTextLiteral(c.literal, text);
        if (c.bytes) {
            ASSERT_TRUE(r.ok()) << r.message;
            EXPECT_EQ(text.bytes, c.bytes);
            // The length is compared apart from the bytes because empty(-3) gives no bytes but
            // keeps -3, a stored length the file reader accepts as an empty text.
            EXPECT_EQ(text.length, c.length);
        } else {
            EXPECT_EQ(r.kind, FailureKind::BadFormat);
            // The reason is compared whole, so rewording a message in the parser means changing it
            // here too.
            EXPECT_EQ(r.message, c.why);
        }
    }
}

}  // namespace
}  // namespace qv
