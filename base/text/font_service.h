#pragma once
// The overlay font: a fixed-pitch Japanese face rasterised at a cell height, glyph by glyph.
// The renderer keeps the glyphs in its own atlas texture; this service only rasterises.
#include <cstdint>
#include <string_view>

namespace qv {

struct GlyphImage {
    int width = 0, height = 0;  // bitmap size in pixels
    int left = 0, top = 0;      // bitmap origin from the pen position, top measured up from the baseline
    int advance = 0;            // pen advance in pixels
    int pitch = 0;              // bytes per bitmap row
    const std::uint8_t* coverage = nullptr;  // 8-bit coverage rows, valid until the next call
};

class FontService {
public:
    virtual ~FontService() = default;
    // (Re)creates the face so that ascent + descent spans `pixels`; false when no face could be opened.
    virtual bool setCellHeight(int pixels) = 0;
    virtual int cellHeight() const = 0;
    // Baseline distance from the top of the cell, in pixels.
    virtual int ascent() const = 0;
    // Rasterises one character; false when the face has nothing for it.
    virtual bool renderGlyph(char32_t code, GlyphImage& out) = 0;
    // Shift-JIS bytes to characters without allocating; bytes that do not convert become '?'.
    // Returns the number of characters written (at most `capacity`).
    virtual int decodeSjis(std::string_view sjis, char32_t* out, int capacity) = 0;
};

}  // namespace qv
