#pragma once
// The text of a message box laid out for the window: wrapped to the widest the window allows, as tall
// as its lines, and scrolled when the window is lower than that.
#include <string>
#include <string_view>
#include <vector>

struct ImFont;

namespace qv {

struct MessageBoxLayout {
    std::vector<std::string> lines;
    float wrapWidth = 0;    // the widest a line may be
    float textWidth = 0;    // the widest line, or the least a box shows
    float textHeight = 0;   // all the lines
    float shownHeight = 0;  // the part shown at once: textHeight unless the box scrolls
    bool scrolls = false;
};

// The space a box keeps around its text (title bar, padding, buttons) on each axis.
constexpr float kBoxMargin = 16.0f, kBoxChromeWidth = 40.0f, kBoxChromeHeight = 90.0f;

MessageBoxLayout layoutMessageBox(std::string_view utf8Text, const ImFont& font, float lineHeight,
                                  float scrollbarWidth, int windowWidth, int windowHeight);

}  // namespace qv
