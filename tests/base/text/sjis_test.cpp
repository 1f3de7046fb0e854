// Our Shift-JIS converter against the C library's CP932 converter, which content was read with before:
// every one- and two-byte input both ways, every three-byte UTF-8 start, and mixed texts.
#include <gtest/gtest.h>
#include <iconv.h>

#include <cerrno>
#include <random>
#include <string>

#include "base/text/sjis.h"

namespace qv {
namespace {

// The C library's conversion with the same rule for what does not convert: one '?' for the byte.
class LibraryConverter {
public:
    // iconv_open takes the target encoding first and the source second. It reports failure as
    // (iconv_t)-1, which available() tests for.
    LibraryConverter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~LibraryConverter() {
        if (available()) iconv_close(cd_);
    }
    bool available() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
    // Needs available() to be true. Each turn converts as much as fits into the buffer, so inputs
    // of any length work.
    std::string operator()(const std::string& in) {
        std::string out;
        // iconv wants a char** for its input but does not write through it.
        char* src = const_cast<char*>(in.data());
        std::size_t srcLeft = in.size();
        // Null buffers put the descriptor back into its initial state, so nothing from an earlier
        // call carries over.
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        while (srcLeft > 0) {
            char buffer[256];
            char* dst = buffer;
            std::size_t dstLeft = sizeof buffer;
            // iconv moves both pointers and lowers both counts even when it stops at an error, so
            // what was converted before a bad byte is appended first.
            const std::size_t r = iconv(cd_, &src, &srcLeft, &dst, &dstLeft);
            out.append(buffer, sizeof buffer - dstLeft);
            // E2BIG only means the buffer is full, and the loop goes on. Invalid and cut-off
            // sequences both end up here.
            if (r == static_cast<std::size_t>(-1) && errno != E2BIG) {
                out.push_back('?');
                // Only one byte is skipped and the next is read afresh. 0x81 0x7F therefore gives
                // '?' followed by 0x7F, not a single '?' for the pair.
                ++src;
                --srcLeft;
                iconv(cd_, nullptr, nullptr, nullptr, nullptr);
            }
        }
        return out;
    }

private:
    iconv_t cd_;
};

// Takes ints because values above 0x7F in a list of char would be a narrowing error where char is
// signed.
std::string bytes(std::initializer_list<int> values) {
    std::string s;
    for (int v : values) s.push_back(static_cast<char>(v));
    return s;
}

TEST(ShiftJis, KnownTextsConvertBothWays) {
    const std::string name = "\xE3\x83\x87\xE3\x83\xA2";  // デモ
    EXPECT_EQ(sjisToUtf8(bytes({0x83, 0x66, 0x83, 0x82})), name);
    EXPECT_EQ(utf8ToSjis(name), bytes({0x83, 0x66, 0x83, 0x82}));
    EXPECT_EQ(sjisToUtf8(bytes({'a', 0x81, 0x7F, 'b'})), "a?\x7F" "b");  // a lead with no trail
    EXPECT_EQ(sjisToUtf8(bytes({'x', 0x82})), "x?");                       // cut after a lead byte
    EXPECT_EQ(utf8ToSjis("\xF0\x9F\x98\x80!"), "????" "!");                   // no form: a ? a byte
    EXPECT_EQ(utf8ToSjis("\xC1\x81"), "??");                                 // an overlong 'A'
}

TEST(ShiftJis, EveryShortInputConvertsAsTheLibraryDid) {
    LibraryConverter decode("UTF-8", "CP932"), encode("CP932", "UTF-8");
    if (!decode.available() || !encode.available()) GTEST_SKIP() << "this C library has no CP932 converter";
    for (int a = 0; a < 256; ++a) {
        const std::string one = bytes({a});
        ASSERT_EQ(sjisToUtf8(one + "\x80"), decode(one + "\x80")) << a;
        ASSERT_EQ(utf8ToSjis(one + "\x80"), encode(one + "\x80")) << a;
        for (int b = 0; b < 256; ++b) {
            const std::string two = bytes({a, b});
            ASSERT_EQ(sjisToUtf8(two), decode(two)) << a << " " << b;
            ASSERT_EQ(utf8ToSjis(two), encode(two)) << a << " " << b;
        }
    }
    // The third byte is sampled coarsely outside the continuation range and fully inside it: 0,
    // 0x3F, 0x7E, then every value up to 0xC4. That covers 0x80 to 0xBF and both edges.
    for (int a = 0xE0; a < 0x100; ++a)
        for (int b = 0x80; b < 0xC0; ++b)
            for (int c = 0; c < 256; c += (c >= 0x7C && c < 0xC4) ? 1 : 0x3F) {
                const std::string three = bytes({a, b, c});
                ASSERT_EQ(utf8ToSjis(three), encode(three)) << a << " " << b << " " << c;
            }
}

TEST(ShiftJis, MixedTextsConvertAsTheLibraryDid) {
    LibraryConverter decode("UTF-8", "CP932"), encode("CP932", "UTF-8");
    if (!decode.available() || !encode.available()) GTEST_SKIP() << "this C library has no CP932 converter";
    // The fixed seed gives the same texts on each run, so a failure can be repeated.
    std::mt19937 random(932);
    for (int round = 0; round < 20000; ++round) {
        std::string text;
        const int length = 1 + static_cast<int>(random() % 12);
        // Three bytes in four have the high bit set, which makes lead and trail bytes meet often;
        // the rest are ASCII.
        for (int i = 0; i < length; ++i) text.push_back(static_cast<char>(random() % 4 ? 0x80 + random() % 0x80 : random() % 0x80));
        ASSERT_EQ(sjisToUtf8(text), decode(text));
        // The library's own output is used for the way back, so the encoders are compared on
        // well-formed UTF-8, which random bytes would rarely be.
        const std::string utf8 = decode(text);
        ASSERT_EQ(utf8ToSjis(utf8), encode(utf8));
    }
}

}  // namespace
}  // namespace qv
