#include "platform/ui/ui_font.h"

#include <imgui.h>
#include <imgui_freetype.h>

#include <string>

#include "platform/text/freetype_font.h"

namespace qv {

ImFont* addUiFont(ImFontAtlas& atlas, std::vector<unsigned short>& ranges) {
    atlas.FontBuilderIO = ImGuiFreeType::GetBuilderForFreeType();
    // A face's own hinting program may drop whole strokes at small sizes (IPA Mincho's "B" loses its
    // top and bottom bars at 14 pixels); the light auto-hinter only snaps heights and keeps the shape.
    atlas.FontBuilderFlags = ImGuiFreeTypeBuilderFlags_LightHinting;
    const ImWchar greek[] = {0x0370, 0x03FF, 0};
    ImFontGlyphRangesBuilder builder;
    builder.AddRanges(atlas.GetGlyphRangesJapanese());
    builder.AddRanges(greek);
    ImVector<ImWchar> built;
    builder.BuildRanges(&built);
    ranges.assign(built.begin(), built.end());
    const std::string face = findUiFontFile();
    ImFont* font = face.empty() ? nullptr : atlas.AddFontFromFileTTF(face.c_str(), kUiFontPixels, nullptr, ranges.data());
    return font ? font : atlas.AddFontDefault();
}

}  // namespace qv
