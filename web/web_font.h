#pragma once
// The overlay font in a page: glyphs drawn by the browser's canvas text in the Japanese face the page
// loaded (IPA Mincho, the face the native runtime takes for "ＭＳ 明朝"), read back as coverage.
#include <string>
#include <vector>

#include "base/text/font_service.h"

namespace qv::web {

class CanvasFont final : public FontService {
public:
    // `family` is the CSS family the page registered; `available` false when the page could not load it.
    explicit CanvasFont(std::string family) : family_(std::move(family)) {}
    bool setCellHeight(int pixels) override;
    int cellHeight() const override { return cellHeight_; }
    int ascent() const override { return ascent_; }
    bool renderGlyph(char32_t code, GlyphImage& out) override;
    int decodeSjis(std::string_view sjis, char32_t* out, int capacity) override;

private:
    std::string family_;
    int cellHeight_ = 0;
    int ascent_ = 0;
    double fontPixels_ = 0;
    std::vector<std::uint8_t> coverage_;
};

}  // namespace qv::web
