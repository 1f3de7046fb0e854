/*
 * Cuts the text at its newlines and fills each paragraph's lines greedily, one code point at a
 * time. A line ends at the last allowed break before the overflow, or at the overflow itself when
 * it has none. The widths come from the caller's measure function, so nothing here knows the font.
 */
#include "platform/ui/text_wrap.h"

#include <cstddef>

namespace qv {

namespace {

// Byte length of the UTF-8 sequence that starts with `lead` (1 for a stray byte).
std::size_t sequenceLength(unsigned char lead) {
    if (lead >= 0xF0 && lead < 0xF8) return 4;
    if (lead >= 0xE0) return lead < 0xF0 ? 3 : 1;
    if (lead >= 0xC0) return 2;
    return 1;
}

// The caller must make sure that `length` bytes are there. Bytes pass through unsigned char so
// that those from 0x80 up don't turn into huge values: E3 81 82 gives 0x3042.
char32_t codeAt(std::string_view s, std::size_t at, std::size_t length) {
    const auto b = [&](std::size_t i) { return static_cast<char32_t>(static_cast<unsigned char>(s[at + i])); };
    switch (length) {
        case 2: return ((b(0) & 0x1F) << 6) | (b(1) & 0x3F);
        case 3: return ((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
        case 4: return ((b(0) & 0x07) << 18) | ((b(1) & 0x3F) << 12) | ((b(2) & 0x3F) << 6) | (b(3) & 0x3F);
        default: return b(0);
    }
}

bool wide(char32_t c) { return c >= 0x2E80; }

// Closing marks and small kana that a Japanese line never starts with.
bool neverStartsLine(char32_t c) {
    switch (c) {
        case U'、': case U'。': case U'，': case U'．': case U'」': case U'』': case U'）': case U'］':
        case U'｝': case U'】': case U'〕': case U'〉': case U'》': case U'ー': case U'ッ': case U'っ':
        case U'ャ': case U'ュ': case U'ョ': case U'ゃ': case U'ゅ': case U'ょ': case U'！': case U'？':
        case U'：': case U'；': case U'・': case U')': case U']': case U'}': case U',': case U'.':
        case U':': case U';': case U'!': case U'?': return true;
        default: return false;
    }
}

bool neverEndsLine(char32_t c) {
    switch (c) {
        case U'「': case U'『': case U'（': case U'［': case U'｛': case U'【': case U'〔': case U'〈':
        case U'《': case U'(': case U'[': case U'{': return true;
        default: return false;
    }
}

void wrapParagraph(std::string_view text, float width, const std::function<float(std::string_view)>& measure,
                   std::vector<std::string>& lines) {
    std::size_t start = 0;
    while (start < text.size()) {
        // Walk on while the line fits, remembering the last place it may break.
        std::size_t at = start, lastBreak = std::string_view::npos, resume = std::string_view::npos;
        char32_t previous = 0;
        std::size_t end = text.size();
        while (at < text.size()) {
            std::size_t length = sequenceLength(static_cast<unsigned char>(text[at]));
            // A sequence cut off by the end of the text counts as a single byte, which keeps
            // codeAt() inside the view.
            if (at + length > text.size()) length = 1;
            const char32_t c = codeAt(text, at, length);
            if (at > start) {
                // At a space the line ends before it and the next one resumes after it; between
                // wide characters nothing is dropped, so both places are the same.
                if (c == U' ') {
                    lastBreak = at, resume = at + 1;
                } else if (previous != U' ' && (wide(c) || wide(previous)) && !neverStartsLine(c) &&
                           !neverEndsLine(previous)) {
                    lastBreak = at, resume = at;
                }
            }
            // A space never overflows a line: it becomes a break and is trimmed below.
            if (c != U' ' && measure(text.substr(start, at + length - start)) > width) {
                if (lastBreak != std::string_view::npos) {
                    end = lastBreak;
                } else {
                    // Takes at least one character even when that alone is too wide; otherwise
                    // `start` would not move and the loop would not end.
                    end = at > start ? at : at + length;  // a word wider than a line is cut where it overflows
                    resume = end;
                }
                break;
            }
            previous = c;
            at += length;
        }
        // Reached without an overflow, the end of the text overrides any break remembered on the
        // way.
        if (at >= text.size()) end = text.size(), resume = text.size();
        std::size_t trimmed = end;
        while (trimmed > start && text[trimmed - 1] == ' ') --trimmed;
        lines.emplace_back(text.substr(start, trimmed - start));
        start = resume;
        while (start < text.size() && text[start] == ' ') ++start;
    }
}

}  // namespace

std::vector<std::string> wrapText(std::string_view utf8, float width,
                                  const std::function<float(std::string_view)>& measure) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (;;) {
        const std::size_t newline = utf8.find('\n', start);
        const std::string_view paragraph = utf8.substr(start, newline == std::string_view::npos ? newline : newline - start);
        // An empty paragraph still makes a line: "a\n\nb" gives three lines, and an empty text
        // gives one.
        if (paragraph.empty()) lines.emplace_back();
        else wrapParagraph(paragraph, width, measure, lines);
        if (newline == std::string_view::npos) break;
        start = newline + 1;
    }
    return lines;
}

}  // namespace qv
