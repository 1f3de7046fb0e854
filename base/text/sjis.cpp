/*
 * Converts between CP932 and UTF-8 through lookup tables and checks text for UTF-8 form. Each
 * public conversion first scans for bytes above 0x7F and returns a plain copy when there are none;
 * otherwise decodeCp932 or encodeCp932 walks the input. Both walks advance by a whole character
 * when it converts and by one byte when it does not, so they reach the end on any input.
 */
#include "base/text/sjis.h"

#include <algorithm>

#include "base/text/cp932_tables.h"

namespace qv {

namespace {

// Closes the gap between the two lead byte ranges to give a row of the pair table: 0x81 to 0x9F
// become 0 to 30, and 0xE0 to 0xFC become 31 to 59. The argument must be a lead byte.
int leadIndex(unsigned char c) { return c <= 0x9F ? c - 0x81 : c - 0xE0 + (0x9F - 0x81 + 1); }

// Writes at most three bytes, so the code point must not exceed 0xFFFF.
void appendUtf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | cp >> 6));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xE0 | cp >> 12));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// The code point of the strict UTF-8 character at text[i] (no overlong form, no surrogate) and its
// length, or a length of 0 when none starts there.
std::size_t readUtf8(std::string_view text, std::size_t i, std::uint32_t& cp) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    std::size_t length = 0;
    std::uint32_t lowest = 0;
    if (c < 0x80) {
        cp = c;
        return 1;
    } else if (c >= 0xC2 && c <= 0xDF) {
        length = 2, cp = c & 0x1Fu, lowest = 0x80;
    } else if (c >= 0xE0 && c <= 0xEF) {
        length = 3, cp = c & 0x0Fu, lowest = 0x800;
    } else if (c >= 0xF0 && c <= 0xF4) {
        length = 4, cp = c & 0x07u, lowest = 0x10000;
    } else {
        return 0;
    }
    // Must come before the loop, which reads length - 1 bytes past i without a bound of its own.
    if (text.size() - i < length) return 0;
    for (std::size_t k = 1; k < length; ++k) {
        const unsigned char next = static_cast<unsigned char>(text[i + k]);
        if ((next & 0xC0) != 0x80) return 0;
        cp = cp << 6 | (next & 0x3Fu);
    }
    // The shortest-form test needs the finished value: E0 80 80 has a valid lead and continuations
    // but gives 0, below the 0x800 that three bytes start at. A refusal can leave cp changed, so
    // callers go by the length.
    if (cp < lowest || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return length;
}

// A byte that is no character, or the start of a character that has no form on the other side,
// stands as one '?' and the conversion goes on at the next byte.
std::string decodeCp932(std::string_view in) {
    std::string out;
    out.reserve(in.size() * 3 / 2 + 4);
    for (std::size_t i = 0; i < in.size();) {
        const unsigned char c = static_cast<unsigned char>(in[i]);
        if (isSjisLeadByte(c)) {
            // A lead byte at the very end gets a trail of 0, which is outside 0x40 to 0xFC and so
            // never indexes the table.
            const unsigned char trail = i + 1 < in.size() ? static_cast<unsigned char>(in[i + 1]) : 0;
            const std::uint16_t cp =
                trail >= 0x40 && trail <= 0xFC ? cp932::kPair[leadIndex(c)][trail - 0x40] : 0;
            // A zero entry means the pair has no character. Only the lead byte then turns into
            // '?', and the trail is read again on its own.
            if (cp != 0) {
                appendUtf8(out, cp);
                i += 2;
                continue;
            }
        } else if (cp932::kSingle[c] != cp932::kNoSingle) {
            appendUtf8(out, cp932::kSingle[c]);
            ++i;
            continue;
        }
        out.push_back('?');
        ++i;
    }
    return out;
}

std::string encodeCp932(std::string_view in) {
    const std::uint16_t* codes = cp932::kEncodedUnicode;
    const std::uint16_t* codesEnd = codes + cp932::kEncodedCount;
    std::string out;
    out.reserve(in.size() + 4);
    for (std::size_t i = 0; i < in.size();) {
        std::uint32_t cp = 0;
        const std::size_t length = readUtf8(in, i, cp);
        // The binary search relies on the code table being in ascending order. Code points past
        // 0xFFFF are kept out, as the entries are 16 bits wide.
        const std::uint16_t* at = length && cp <= 0xFFFF ? std::lower_bound(codes, codesEnd, cp) : codesEnd;
        if (at == codesEnd || *at != cp) {
            out.push_back('?');
            ++i;
            continue;
        }
        // The two tables run in parallel, so the position found in one indexes the other. A value
        // above 0xFF is a pair with the lead byte in its high half.
        const std::uint16_t bytes = cp932::kEncodedBytes[at - codes];
        if (bytes > 0xFF) out.push_back(static_cast<char>(bytes >> 8));
        out.push_back(static_cast<char>(bytes & 0xFF));
        i += length;
    }
    return out;
}

}  // namespace

std::string sjisToUtf8(std::string_view sjis) {
    bool ascii = true;
    for (unsigned char c : sjis) ascii = ascii && c < 0x80;
    if (ascii) return std::string(sjis);
    return decodeCp932(sjis);
}

std::string utf8ToSjis(std::string_view utf8) {
    bool ascii = true;
    for (unsigned char c : utf8) ascii = ascii && c < 0x80;
    if (ascii) return std::string(utf8);
    return encodeCp932(utf8);
}

bool isValidUtf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        std::size_t extra = 0;
        if (c < 0x80) extra = 0;
        else if ((c & 0xE0) == 0xC0 && c >= 0xC2) extra = 1;
        else if ((c & 0xF0) == 0xE0) extra = 2;
        else if ((c & 0xF8) == 0xF0 && c <= 0xF4) extra = 3;
        else return false;
        // The last continuation byte sits at i + extra, so text cut short inside a character fails
        // before the loop can read past the end.
        if (extra > 0 && i + extra >= text.size()) return false;
        for (std::size_t k = 1; k <= extra; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
        i += extra + 1;
    }
    return true;
}

}  // namespace qv
