#pragma once
// The one face of the window's own controls (menu, dialog, boxes, inspector): a sans-serif Japanese
// face at a size where every glyph is whole.
#include <vector>

struct ImFontAtlas;
struct ImFont;

namespace qv {

// Pixel height asked of FreeType (ascent plus descent).
constexpr float kUiFontPixels = 15.0f;

// Adds the face to `atlas` with the FreeType builder, covering Japanese and Greek (the product title's
// β); `ranges` must outlive the atlas's build. ImGui's own face when no file is found.
ImFont* addUiFont(ImFontAtlas& atlas, std::vector<unsigned short>& ranges);

}  // namespace qv
