// Message boxes lay their text out within the window: every line fits, no word is lost, a text taller
// than the window scrolls.
#include <gtest/gtest.h>

#include <imgui.h>

#include <cfloat>
#include <string>
#include <vector>

#include "platform/ui/message_box_layout.h"
#include "platform/ui/text_wrap.h"
#include "platform/ui/ui_font.h"

namespace qv {
namespace {

// The engine's widest box: the download command with no address set.
constexpr const char kNoWebPage[] =
    "ウェブページのアドレスが設定されていません。\n"
    "--web-page URL で起動するか、設定ファイル（~/.config/quorvane/settings）に web-page = URL と書いて下さい。";
constexpr const char kDeviceError[] =
    "Could not initialize Direct3D. You may\nwant to check that the latest version of\nDirectX is installed."
    "\n\nSwitching to the reference rasterizer,\na software device that implements the entire\n"
    "Direct3D feature set, but runs very slowly.";

struct UiFontContext {
    ImGuiContext* context = ImGui::CreateContext();
    std::vector<unsigned short> ranges;
    ImFont* font = addUiFont(*ImGui::GetIO().Fonts, ranges);
    UiFontContext() {
        unsigned char* pixels = nullptr;
        int w = 0, h = 0;
        ImGui::GetIO().Fonts->GetTexDataAsAlpha8(&pixels, &w, &h);
    }
    ~UiFontContext() { ImGui::DestroyContext(context); }
    float width(const std::string& s) const {
        return font->CalcTextSizeA(font->FontSize, FLT_MAX, 0.0f, s.c_str(), s.c_str() + s.size()).x;
    }
};

std::string withoutBreaks(const std::string& s) {
    std::string out;
    for (char c : s)
        if (c != '\n' && c != ' ') out += c;
    return out;
}

// The runs of Latin letters, digits and signs between spaces and Japanese characters.
std::vector<std::string> latinWords(const std::string& s) {
    std::vector<std::string> words(1);
    for (unsigned char c : s) {
        if (c > ' ' && c < 0x80) words.back() += static_cast<char>(c);
        else if (!words.back().empty()) words.emplace_back();
    }
    if (words.back().empty()) words.pop_back();
    return words;
}

std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& l : lines) out += l;
    return out;
}

TEST(MessageBoxLayout, EveryLineFitsTheWindowAndEveryWordIsShown) {
    UiFontContext ui;
    struct Case {
        const char* text;
        int windowWidth, windowHeight;
    };
    const std::string longPath = "/home/someone/" + std::string(120, 'x') + "/movie.zkv を開くことができませんでした。";
    const Case cases[] = {
        {kNoWebPage, 640, 500}, {kNoWebPage, 320, 500}, {kDeviceError, 640, 500}, {longPath.c_str(), 640, 500}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const MessageBoxLayout layout =
            layoutMessageBox(c.text, *ui.font, 17.0f, 14.0f, c.windowWidth, c.windowHeight);
        ASSERT_FALSE(layout.lines.empty());
        EXPECT_FALSE(layout.scrolls);
        EXPECT_LE(layout.wrapWidth + kBoxChromeWidth + 2 * kBoxMargin, static_cast<float>(c.windowWidth));
        for (const std::string& line : layout.lines) EXPECT_LE(ui.width(line), layout.wrapWidth) << line;
        EXPECT_LE(layout.textWidth, layout.wrapWidth);
        // Nothing but the breaks is taken out, and each Latin word is whole on some line (Japanese
        // breaks between any two characters).
        EXPECT_EQ(withoutBreaks(joined(layout.lines)), withoutBreaks(c.text));
        for (const std::string& word : latinWords(c.text)) {
            if (ui.width(word) > layout.wrapWidth) continue;  // cut, checked by the line above
            bool found = false;
            for (const std::string& line : layout.lines) found = found || line.find(word) != std::string::npos;
            EXPECT_TRUE(found) << word;
        }
    }
    // The web page line is wider than the window: it must have been wrapped.
    EXPECT_GT(ui.width("--web-page URL で起動するか、設定ファイル（~/.config/quorvane/settings）に web-page = URL と書いて下さい。"),
              640.0f - kBoxChromeWidth - 2 * kBoxMargin);
}

TEST(MessageBoxLayout, ATextTallerThanTheWindowScrollsWithinIt) {
    UiFontContext ui;
    std::string text;
    for (int i = 0; i < 60; ++i) text += "行 " + std::to_string(i) + "\n";
    const MessageBoxLayout layout = layoutMessageBox(text, *ui.font, 17.0f, 14.0f, 640, 300);
    EXPECT_TRUE(layout.scrolls);
    EXPECT_EQ(layout.lines.size(), 61u);
    EXPECT_FLOAT_EQ(layout.textHeight, 61 * 17.0f);
    EXPECT_LE(layout.shownHeight + kBoxChromeHeight + 2 * kBoxMargin, 300.0f);
    EXPECT_GT(layout.shownHeight, 100.0f);
}

TEST(TextWrap, BreaksAtSpacesBetweenJapaneseCharactersAndNeverBeforeClosingMarks) {
    // Each character one unit wide.
    const auto units = [](std::string_view s) {
        float n = 0;
        for (unsigned char c : s) n += (c & 0xC0) != 0x80;
        return n;
    };
    struct Case {
        const char* text;
        float width;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"one two three", 8, {"one two", "three"}},
        {"abcdefghij", 4, {"abcd", "efgh", "ij"}},
        {"あいうえおか", 4, {"あいうえ", "おか"}},
        {"あいう。えお", 3, {"あい", "う。え", "お"}},
        {"a\n\nb", 5, {"a", "", "b"}},
        {"ab （cd）", 5, {"ab", "（cd）"}},
        // Broken UTF-8 is carried through byte by byte.
        {"\xff\xfe ab", 3, {"\xff\xfe", "ab"}},
        {"ab\xe3", 5, {"ab\xe3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(wrapText(c.text, c.width, units), c.lines);
    }
}

}  // namespace
}  // namespace qv
