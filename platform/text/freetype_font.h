#pragma once
// FontService on FreeType, with the face found through fontconfig: IPA Mincho (fixed pitch) first,
// then any monospaced face that covers Japanese.
#include <memory>
#include <string>

#include "base/text/font_service.h"

namespace qv {

// The Japanese face fontconfig offers (IPA Mincho first); empty when there is none.
std::string findJapaneseFontFile();
// The sans-serif Japanese face of the window's own controls (IPA Gothic first); empty when there is none.
std::string findUiFontFile();

class FreeTypeFont final : public FontService {
public:
    // `fontFile` empty: ask fontconfig.
    explicit FreeTypeFont(std::string fontFile = {});
    ~FreeTypeFont() override;
    FreeTypeFont(const FreeTypeFont&) = delete;
    FreeTypeFont& operator=(const FreeTypeFont&) = delete;

    bool setCellHeight(int pixels) override;
    int cellHeight() const override { return cellHeight_; }
    int ascent() const override { return ascent_; }
    bool renderGlyph(char32_t code, GlyphImage& out) override;
    int decodeSjis(std::string_view sjis, char32_t* out, int capacity) override;

    // The file in use (empty when none was found).
    const std::string& fontFile() const { return file_; }

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::string file_;
    int cellHeight_ = 0;
    int ascent_ = 0;
};

}  // namespace qv
