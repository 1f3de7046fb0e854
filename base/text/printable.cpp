/*
 * Copies text byte by byte, replacing control characters with visible \xHH escapes and leaving
 * other bytes, including the rest of UTF-8, as they are.
 */
#include "base/text/printable.h"

#include <cstdio>

namespace qv {

namespace {

// The mask holds the output to two hex digits, so four characters and the terminator fit the
// buffer.
void appendEscaped(std::string& out, unsigned value) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "\\x%02X", value & 0xFFu);
    out += hex;
}

}  // namespace

std::string printableText(std::string_view text, bool keepLines) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (keepLines && (c == '\n' || c == '\t')) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x20 || c == 0x7F) {
            appendEscaped(out, c);
        } else if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
            // A C1 control in UTF-8 (the eight-bit CSI is one of them).
            appendEscaped(out, 0xC2);
            // Steps over the second byte as well, so U+009B becomes "\xC2\x9B" and is not looked
            // at again.
            appendEscaped(out, static_cast<unsigned char>(text[++i]));
        } else {
            out.push_back(static_cast<char>(c));
        }
    }
    return out;
}

}  // namespace qv
