#pragma once
// A font service that draws boxes, so text placement can be checked without a real font.
#include <string_view>
#include <vector>

#include "base/text/font_service.h"

namespace qv {

// Every character is a full box half a cell wide; double-byte characters decode to U+3000 + trail byte.
class FakeFont final : public FontService {
public:
    std::vector<int> heights;
    bool setCellHeight(int pixels) override {
        heights.push_back(pixels);
        height_ = pixels;
        coverage_.assign(static_cast<std::size_t>(pixels) * pixels, 255);
        return true;
    }
    int cellHeight() const override { return height_; }
    int ascent() const override { return height_; }
    bool renderGlyph(char32_t, GlyphImage& out) override {
        out.width = height_ / 2;
        out.height = height_;
        out.pitch = height_;
        out.left = 0;
        out.top = height_;
        out.advance = height_ / 2;
        out.coverage = coverage_.data();
        return true;
    }
    int decodeSjis(std::string_view s, char32_t* out, int capacity) override {
        int n = 0;
        for (std::size_t i = 0; i < s.size() && n < capacity; ++i) {
            const unsigned char c = static_cast<unsigned char>(s[i]);
            out[n++] = c < 0x80 ? c : 0x3000 + static_cast<unsigned char>(s[++i < s.size() ? i : i - 1]);
        }
        return n;
    }

private:
    int height_ = 0;
    std::vector<std::uint8_t> coverage_;
};

}  // namespace qv
