#include <gtest/gtest.h>

#include <string>

#include "base/text/sjis.h"
#include "platform/text/freetype_font.h"

namespace qv {
namespace {

TEST(FreeTypeFont, FindsAFixedPitchJapaneseFace) {
    FreeTypeFont font;
    ASSERT_FALSE(font.fontFile().empty()) << "fonts-ipafont-mincho is not installed";
    ASSERT_TRUE(font.setCellHeight(16));
    EXPECT_EQ(font.cellHeight(), 16);
    EXPECT_GT(font.ascent(), 8);
    EXPECT_LE(font.ascent(), 16);

    // Fixed pitch: every half-width character advances alike, a full-width one twice that.
    GlyphImage a, i, kana;
    ASSERT_TRUE(font.renderGlyph(U'A', a));
    ASSERT_TRUE(font.renderGlyph(U'i', i));
    ASSERT_TRUE(font.renderGlyph(U'あ', kana));
    EXPECT_EQ(a.advance, i.advance);
    EXPECT_EQ(kana.advance, 2 * a.advance);
    EXPECT_GT(kana.width, 0);
    EXPECT_LE(kana.height, 16);

    // Twice the cell, twice the advance.
    ASSERT_TRUE(font.setCellHeight(32));
    ASSERT_TRUE(font.renderGlyph(U'A', a));
    EXPECT_EQ(a.advance, 2 * i.advance);
    EXPECT_FALSE(font.setCellHeight(0));
}

TEST(FreeTypeFont, DecodesShiftJisWithoutSplittingCharacters) {
    FreeTypeFont font;
    char32_t out[16];
    const std::string text = utf8ToSjis("Aこんにちは!");
    ASSERT_EQ(font.decodeSjis(text, out, 16), 7);
    EXPECT_EQ(out[0], U'A');
    EXPECT_EQ(out[1], U'こ');
    EXPECT_EQ(out[5], U'は');
    EXPECT_EQ(out[6], U'!');
    // A lead byte at the end and a byte that is no character become '?'; the capacity is respected.
    EXPECT_EQ(font.decodeSjis("x\x82", out, 16), 2);
    EXPECT_EQ(out[1], U'?');
    EXPECT_EQ(font.decodeSjis(text, out, 3), 3);
}

}  // namespace
}  // namespace qv
