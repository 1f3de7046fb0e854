// The window's own face: each glyph the atlas holds against FreeType's rendering of the same outline.
#include <gtest/gtest.h>

#include <imgui.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/text/freetype_font.h"
#include "platform/ui/ui_font.h"

namespace qv {
namespace {

struct Bitmap {
    int width = 0, rows = 0;
    std::vector<int> pixels;
    int at(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
};

struct Atlas {
    ImGuiContext* context = ImGui::CreateContext();
    std::vector<unsigned short> ranges;
    ImFont* font = nullptr;
    unsigned char* pixels = nullptr;
    int width = 0, height = 0;
    Atlas() {
        font = addUiFont(*ImGui::GetIO().Fonts, ranges);
        ImGui::GetIO().Fonts->GetTexDataAsAlpha8(&pixels, &width, &height);
    }
    ~Atlas() { ImGui::DestroyContext(context); }
    Bitmap glyph(char32_t code) const {
        const ImFontGlyph* g = font->FindGlyph(static_cast<ImWchar>(code));
        Bitmap b;
        if (!g || g->Codepoint != code) return b;
        const int x0 = static_cast<int>(std::lround(g->U0 * width)), y0 = static_cast<int>(std::lround(g->V0 * height));
        b.width = static_cast<int>(std::lround(g->U1 * width)) - x0;
        b.rows = static_cast<int>(std::lround(g->V1 * height)) - y0;
        for (int y = 0; y < b.rows; ++y)
            for (int x = 0; x < b.width; ++x) b.pixels.push_back(pixels[(y0 + y) * width + x0 + x]);
        return b;
    }
};

// The outline as FreeType draws it with only its heights snapped: what the face looks like.
Bitmap freeTypeGlyph(FT_Face face, char32_t code) {
    Bitmap b;
    if (FT_Load_Char(face, code, FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_LIGHT | FT_LOAD_RENDER) != 0) return b;
    const FT_Bitmap& bm = face->glyph->bitmap;
    b.width = static_cast<int>(bm.width);
    b.rows = static_cast<int>(bm.rows);
    for (int y = 0; y < b.rows; ++y)
        for (int x = 0; x < b.width; ++x) b.pixels.push_back(bm.buffer[y * bm.pitch + x]);
    return b;
}

// Runs of inked rows down one column: a "B" crosses its top, middle and bottom bars.
int inkRunsDown(const Bitmap& b, int x) {
    int runs = 0;
    bool inside = false;
    for (int y = 0; y < b.rows; ++y) {
        const bool ink = b.at(x, y) >= 96;
        if (ink && !inside) ++runs;
        inside = ink;
    }
    return runs;
}

TEST(UiFont, EveryGlyphMatchesTheFaceDrawnByFreeType) {
    const std::string file = findUiFontFile();
    if (file.empty()) GTEST_SKIP() << "no Japanese face (fonts-ipafont-gothic)";
    Atlas atlas;
    FT_Library library = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    FT_Face face = nullptr;
    ASSERT_EQ(FT_New_Face(library, file.c_str(), 0, &face), 0);
    // The atlas asks for the real height (ascent plus descent) of kUiFontPixels.
    FT_Size_RequestRec request{FT_SIZE_REQUEST_TYPE_REAL_DIM, 0, static_cast<FT_Long>(std::floor(kUiFontPixels * 64)), 0, 0};
    ASSERT_EQ(FT_Request_Size(face, &request), 0);

    for (char32_t code : std::u32string(U"Break Bump 終了")) {
        if (code == U' ') continue;
        SCOPED_TRACE(static_cast<unsigned>(code));
        const Bitmap drawn = atlas.glyph(code), own = freeTypeGlyph(face, code);
        ASSERT_GT(own.width, 0);
        ASSERT_EQ(drawn.width, own.width);
        ASSERT_EQ(drawn.rows, own.rows);
        // Row by row the same ink, to a little rounding.
        for (int y = 0; y < own.rows; ++y) {
            int difference = 0, ink = 0;
            for (int x = 0; x < own.width; ++x) difference += std::abs(drawn.at(x, y) - own.at(x, y)), ink += own.at(x, y);
            EXPECT_LE(difference, 16 + ink / 8) << "row " << y;
        }
    }
    const Bitmap b = atlas.glyph(U'B');
    ASSERT_GT(b.width, 2);
    EXPECT_EQ(inkRunsDown(b, b.width / 2), 3);
    FT_Done_Face(face);
    FT_Done_FreeType(library);
}

}  // namespace
}  // namespace qv
