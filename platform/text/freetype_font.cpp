/*
 * Finds a Japanese font file through fontconfig, renders its glyphs with FreeType and turns CP932
 * bytes into code points with iconv. Construction settles the file, the face and the converter; a
 * step that fails leaves its handle empty, and the later calls test for that. setCellHeight must
 * succeed before renderGlyph yields anything, since rendering uses the size held by the face.
 * decodeSjis needs neither face nor size, and its code points are what renderGlyph takes.
 */
#include "platform/text/freetype_font.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SIZES_H
#include <iconv.h>

#include <cstring>
#include <initializer_list>

#include "base/text/sjis.h"

namespace qv {

namespace {

// The first face fontconfig finds for one of `names`, tried in order.
std::string matchFontFile(std::initializer_list<const char*> names) {
    std::string file;
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (!config) return file;
    for (const char* name : names) {
        FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(name));
        if (!pattern) continue;
        FcConfigSubstitute(config, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        FcPattern* match = FcFontMatch(config, pattern, &result);
        FcChar8* path = nullptr;
        // `path` points into `match`, so the string is copied before the pattern is destroyed.
        if (match && FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path)
            file = reinterpret_cast<const char*>(path);
        if (match) FcPatternDestroy(match);
        FcPatternDestroy(pattern);
        if (!file.empty()) break;
    }
    FcConfigDestroy(config);
    return file;
}

}  // namespace

std::string findJapaneseFontFile() {
    // The Windows face of the content ("ＭＳ 明朝") is not on Linux; IPA Mincho is its fixed-pitch match.
    return matchFontFile({"IPAMincho:spacing=mono", "IPAGothic:spacing=mono", "monospace:lang=ja"});
}

std::string findUiFontFile() {
    // fontconfig always answers with some face: asking for Japanese keeps the answer one that has it.
    return matchFontFile({"IPAGothic:lang=ja", "sans-serif:lang=ja"});
}

struct FreeTypeFont::Impl {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    // iconv_open reports failure as -1, not null, so the same value marks "no converter" here.
    iconv_t sjis = reinterpret_cast<iconv_t>(-1);
};

FreeTypeFont::FreeTypeFont(std::string fontFile) : impl_(std::make_unique<Impl>()), file_(std::move(fontFile)) {
    if (file_.empty()) file_ = findJapaneseFontFile();
    if (FT_Init_FreeType(&impl_->library) != 0) impl_->library = nullptr;
    if (impl_->library && !file_.empty() && FT_New_Face(impl_->library, file_.c_str(), 0, &impl_->face) != 0)
        impl_->face = nullptr;
    impl_->sjis = iconv_open("UTF-32LE", "CP932");
}

FreeTypeFont::~FreeTypeFont() {
    // The face goes first: FT_Done_FreeType also frees the library's faces, and the handle would
    // then dangle.
    if (impl_->face) FT_Done_Face(impl_->face);
    if (impl_->library) FT_Done_FreeType(impl_->library);
    if (impl_->sjis != reinterpret_cast<iconv_t>(-1)) iconv_close(impl_->sjis);
}

bool FreeTypeFont::setCellHeight(int pixels) {
    if (!impl_->face || pixels <= 0) return false;
    // A positive Windows font height is the cell height: ascent plus descent.
    FT_Size_RequestRec request{};
    request.type = FT_SIZE_REQUEST_TYPE_CELL;
    request.width = 0;
    // FreeType sizes are in 1/64 pixel: 16 pixels become 1024. Width 0 scales the width like the
    // height.
    request.height = static_cast<FT_Long>(pixels) << 6;
    if (FT_Request_Size(impl_->face, &request) != 0) return false;
    cellHeight_ = pixels;
    // Rounded up to whole pixels: 880/64 (13.75) gives 943 >> 6 = 14. On a failed request the old
    // height and ascent stay.
    ascent_ = static_cast<int>((impl_->face->size->metrics.ascender + 63) >> 6);
    return true;
}

bool FreeTypeFont::renderGlyph(char32_t code, GlyphImage& out) {
    if (!impl_->face || cellHeight_ <= 0) return false;
    const FT_UInt index = FT_Get_Char_Index(impl_->face, code);
    // Index 0 is the face's missing-glyph box, refused except for a space, which still has to
    // supply an advance.
    if (index == 0 && code != U' ') return false;
    if (FT_Load_Glyph(impl_->face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL) != 0) return false;
    const FT_GlyphSlot slot = impl_->face->glyph;
    // A glyph without rows, such as a space, passes whatever its pixel mode.
    if (slot->bitmap.pixel_mode != FT_PIXEL_MODE_GRAY && slot->bitmap.rows > 0) return false;
    out.width = static_cast<int>(slot->bitmap.width);
    out.height = static_cast<int>(slot->bitmap.rows);
    out.pitch = slot->bitmap.pitch;
    out.left = slot->bitmap_left;
    out.top = slot->bitmap_top;
    // Rounded to the nearest pixel: 544/64 (8.5) gives 576 >> 6 = 9.
    out.advance = static_cast<int>((slot->advance.x + 32) >> 6);
    // Not a copy: the pixels belong to the face's glyph slot and last only until the next glyph is
    // loaded.
    out.coverage = slot->bitmap.buffer;
    return true;
}

int FreeTypeFont::decodeSjis(std::string_view sjis, char32_t* out, int capacity) {
    int n = 0;
    std::size_t i = 0;
    while (i < sjis.size() && n < capacity) {
        const unsigned char c = static_cast<unsigned char>(sjis[i]);
        if (c < 0x80) {
            out[n++] = c;
            ++i;
            continue;
        }
        const bool lead = isSjisLeadByte(c);
        // A lead byte that ends the input is taken alone; iconv rejects it as incomplete and it
        // becomes '?'.
        const std::size_t width = lead && i + 1 < sjis.size() ? 2 : 1;
        char32_t code = U'?';
        if (impl_->sjis != reinterpret_cast<iconv_t>(-1)) {
            char in[2] = {sjis[i], width == 2 ? sjis[i + 1] : '\0'};
            char* src = in;
            std::size_t srcLeft = width;
            unsigned char utf32[8];
            char* dst = reinterpret_cast<char*>(utf32);
            std::size_t dstLeft = sizeof utf32;
            // Resets the converter, so a character that failed before cannot affect this one.
            iconv(impl_->sjis, nullptr, nullptr, nullptr, nullptr);
            // Bytes 82 A0 give 42 30 00 00, assembled low byte first into U+3042.
            if (iconv(impl_->sjis, &src, &srcLeft, &dst, &dstLeft) != static_cast<std::size_t>(-1) &&
                sizeof utf32 - dstLeft >= 4)
                code = static_cast<char32_t>(utf32[0] | utf32[1] << 8 | utf32[2] << 16 | utf32[3] << 24);
        }
        out[n++] = code;
        i += width;
    }
    return n;
}

}  // namespace qv
