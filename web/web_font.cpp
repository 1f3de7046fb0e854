#include "web/web_font.h"

#include <emscripten.h>

#include <cmath>

#include "base/text/sjis.h"

namespace qv::web {

namespace {

// The font size (CSS pixels) whose ascent plus descent is `cell`, and that ascent; 0 when the page has
// no such face.
EM_JS(double, qv_font_size_for_cell, (const char* family, int cell, int* ascent), {
    const name = UTF8ToString(family);
    if (!document.fonts.check('100px "' + name + '"')) return 0;
    const canvas = Module.qvGlyphCanvas || (Module.qvGlyphCanvas = document.createElement('canvas'));
    const ctx = canvas.getContext('2d', { willReadFrequently: true });
    ctx.font = '100px "' + name + '"';
    const m = ctx.measureText('あ');
    const span = m.fontBoundingBoxAscent + m.fontBoundingBoxDescent;
    if (!(span > 0)) return 0;
    const size = cell * 100 / span;
    setValue(ascent, Math.ceil(m.fontBoundingBoxAscent * size / 100), 'i32');
    return size;
});

// Draws one character at its pen position in a box `pad` pixels wider on each side than its advance,
// the cell high; writes the box's alpha rows at `out` (at most `capacity` bytes). Returns the advance
// (negative: no room), the box's width in *width.
EM_JS(int, qv_font_draw, (const char* family, double size, int code, int cell, int ascent, int pad,
                          std::uint8_t* out, int capacity, int* width), {
    const name = UTF8ToString(family);
    const canvas = Module.qvGlyphCanvas || (Module.qvGlyphCanvas = document.createElement('canvas'));
    let ctx = canvas.getContext('2d', { willReadFrequently: true });
    ctx.font = size + 'px "' + name + '"';
    const text = String.fromCodePoint(code);
    const advance = Math.round(ctx.measureText(text).width);
    const w = Math.max(1, advance + 2 * pad), h = cell + 2 * pad;
    if (w * h > capacity) return -1;
    if (canvas.width < w || canvas.height < h) {
        canvas.width = Math.max(canvas.width, w);
        canvas.height = Math.max(canvas.height, h);
        ctx = canvas.getContext('2d', { willReadFrequently: true });
    }
    ctx.font = size + 'px "' + name + '"';
    ctx.clearRect(0, 0, w, h);
    ctx.fillStyle = '#fff';
    ctx.textBaseline = 'alphabetic';
    ctx.fillText(text, pad, pad + ascent);
    const pixels = ctx.getImageData(0, 0, w, h).data;
    for (let i = 0; i < w * h; ++i) HEAPU8[out + i] = pixels[i * 4 + 3];
    setValue(width, w, 'i32');
    return advance;
});

constexpr int kPad = 2;

}  // namespace

bool CanvasFont::setCellHeight(int pixels) {
    if (pixels <= 0 || pixels > 1024) return false;
    int ascent = 0;
    const double size = qv_font_size_for_cell(family_.c_str(), pixels, &ascent);
    if (size <= 0) return false;
    fontPixels_ = size;
    cellHeight_ = pixels;
    ascent_ = ascent;
    return true;
}

bool CanvasFont::renderGlyph(char32_t code, GlyphImage& out) {
    if (cellHeight_ <= 0 || code == 0 || code > 0x10FFFF) return false;
    const int height = cellHeight_ + 2 * kPad;
    coverage_.resize(static_cast<std::size_t>(height) * static_cast<std::size_t>(height * 4 + 2 * kPad));
    int width = 0;
    const int advance = qv_font_draw(family_.c_str(), fontPixels_, static_cast<int>(code), cellHeight_, ascent_, kPad,
                                     coverage_.data(), static_cast<int>(coverage_.size()), &width);
    if (advance < 0) return false;
    out.width = width;
    out.height = height;
    out.pitch = width;
    out.left = -kPad;
    out.top = ascent_ + kPad;
    out.advance = advance;
    out.coverage = coverage_.data();
    return true;
}

int CanvasFont::decodeSjis(std::string_view sjis, char32_t* out, int capacity) {
    int n = 0;
    std::size_t i = 0;
    while (i < sjis.size() && n < capacity) {
        const unsigned char c = static_cast<unsigned char>(sjis[i]);
        const std::size_t width = c >= 0x80 && isSjisLeadByte(c) && i + 1 < sjis.size() ? 2 : 1;
        const std::string utf8 = c < 0x80 ? std::string(1, sjis[i]) : sjisToUtf8(sjis.substr(i, width));
        // The first character of the UTF-8 text; '?' where the bytes do not convert.
        char32_t code = U'?';
        const auto b = [&](std::size_t k) { return static_cast<unsigned char>(utf8[k]); };
        if (utf8.size() == 1 && b(0) < 0x80) code = b(0);
        else if (utf8.size() == 2 && (b(0) & 0xE0) == 0xC0) code = (b(0) & 0x1F) << 6 | (b(1) & 0x3F);
        else if (utf8.size() == 3 && (b(0) & 0xF0) == 0xE0) code = (b(0) & 0x0F) << 12 | (b(1) & 0x3F) << 6 | (b(2) & 0x3F);
        out[n++] = code;
        i += width;
    }
    return n;
}

}  // namespace qv::web
