/*
 * Wraps a box's text to the full width the window allows, and wraps it a second time, narrower,
 * when the lines turn out too tall and a scroll bar is needed.
 */
#include "platform/ui/message_box_layout.h"

#include <imgui.h>

#include <algorithm>
#include <cfloat>

#include "platform/ui/text_wrap.h"

namespace qv {

MessageBoxLayout layoutMessageBox(std::string_view text, const ImFont& font, float lineHeight, float scrollbarWidth,
                                  int windowWidth, int windowHeight) {
    MessageBoxLayout out;
    const auto measure = [&font](std::string_view piece) {
        return font.CalcTextSizeA(font.FontSize, FLT_MAX, 0.0f, piece.data(), piece.data() + piece.size()).x;
    };
    // In a 640 pixel wide window this is 640 - 32 - 40 = 568. The floor of 60 keeps the width
    // positive in a tiny window, as the floor below keeps one line visible.
    const float widest = std::max(60.0f, static_cast<float>(windowWidth) - 2 * kBoxMargin - kBoxChromeWidth);
    const float tallest = std::max(lineHeight, static_cast<float>(windowHeight) - 2 * kBoxMargin - kBoxChromeHeight);
    out.wrapWidth = widest;
    out.lines = wrapText(text, widest, measure);
    out.textHeight = lineHeight * static_cast<float>(out.lines.size());
    if (out.textHeight > tallest) {
        // The scroll bar takes its width from the lines.
        out.scrolls = true;
        out.wrapWidth = std::max(30.0f, widest - scrollbarWidth);
        out.lines = wrapText(text, out.wrapWidth, measure);
        out.textHeight = lineHeight * static_cast<float>(out.lines.size());
    }
    out.shownHeight = std::min(out.textHeight, tallest);
    out.textWidth = 200.0f;  // room for the two buttons of a question
    for (const std::string& line : out.lines) out.textWidth = std::max(out.textWidth, measure(line));
    // A word cut to fit may still measure wider than the wrap width, and the 200 above may exceed
    // it too.
    out.textWidth = std::min(out.textWidth, out.wrapWidth);
    return out;
}

}  // namespace qv
