/*
 * Maps instructions to mnemonics and operand slots, and converts numbers, names and counted texts
 * between their stored values and their written form. Writing and reading are built as pairs:
 * formatFloat tests its candidates with parseFloat, and textLiteral picks escapes that
 * parseTextLiteral turns back into the same bytes. Names pass through bareName first and fall back
 * to a quoted literal when the bare spelling would lose something. A change to one side of a pair
 * therefore needs the matching change on the other. The one piece of shared state is the constant
 * form table, which the two lookups return pointers into.
 */
#include "script/zks_syntax.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/text/sjis.h"

namespace qv::zks {

const std::vector<OpcodeForm>& opcodeForms() {
    using K = SlotKind;
    // Built on the first call and never changed, so pointers from the lookups stay valid. Slots
    // are listed in written order and may leave gaps: "set" takes slot 0, then slot 2, and slot 1
    // has no positional operand.
    static const std::vector<OpcodeForm> forms = {
        {0, "nop", {}},
        {3, "set", {{0, K::VarIndex}, {2, K::Plain}}},
        {4, "arith", {{0, K::Plain}, {2, K::Plain}, {3, K::Selector}, {4, K::Plain}}},
        {5, "if", {{1, K::Plain}, {2, K::Compare}, {3, K::Plain}, {4, K::Label}}},
        {6, "print", {{0, K::Plain}, {1, K::Plain}}},
        {7, "picture", {{0, K::Plain}}},
        {8, "request", {{1, K::Plain}, {2, K::Plain}, {3, K::Plain}}},
        {9, "model", {{1, K::Plain}}},
        {10, "position", {{1, K::Plain}, {2, K::Plain}, {3, K::Plain}, {4, K::Plain}}},
        {11, "rotation", {{1, K::Plain}, {2, K::Plain}, {3, K::Plain}, {4, K::Plain}}},
        {12, "scale", {{1, K::Plain}, {2, K::Plain}, {3, K::Plain}, {4, K::Plain}}},
        {13, "lighting", {{1, K::Plain}, {2, K::Plain}}},
        {14, "motion", {{1, K::Plain}, {2, K::Plain}}},
        {15, "drawmode", {{1, K::Plain}, {2, K::Plain}}},
        {16, "eye", {{1, K::Plain}, {2, K::Plain}, {3, K::Plain}}},
        {17, "lookat", {{1, K::Plain}, {2, K::Plain}, {3, K::Plain}}},
        {18, "light", {{1, K::Plain}, {2, K::Plain}, {3, K::Plain}}},
        {19, "key", {{1, K::Plain}, {2, K::Label}}},
        {20, "folder", {}},
        {21, "call", {{0, K::Function}, {1, K::Plain}}, 2, 1.0f},
        {21, "jump", {{0, K::Function}, {1, K::Plain}}},
        {22, "yield", {}},
        {100, "object", {{1, K::Plain}}},  // ours: makes object N (for model N)
    };
    return forms;
}

const OpcodeForm* formByMnemonic(std::string_view mnemonic) {
    for (const OpcodeForm& f : opcodeForms())
        if (mnemonic == f.mnemonic) return &f;
    return nullptr;
}

const OpcodeForm* formOf(const ZksInstruction& in) {
    // Opcode 21 has two table entries, so a search by number would stop at "call" each time. Only
    // a literal 1 in slot 2 makes a call; a variable reference there gives "jump" even when the
    // stored value is 1.
    if (in.opcode == 21) {
        const bool call = in.varRefs[2] == -1 && sameBits(in.values[2], 1.0f);
        return formByMnemonic(call ? "call" : "jump");
    }
    for (const OpcodeForm& f : opcodeForms())
        if (f.opcode == in.opcode) return &f;
    return nullptr;
}

// Unlike ==, this tells 0 from -0 and finds a NaN equal to itself when the bits agree, which an
// exact round trip needs.
bool sameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

std::string formatFloat(float value) {
    char buffer[48];
    // NaNs come first because they fail every later comparison; writing the bits keeps the sign
    // and payload that a plain "nan" would lose.
    if (std::isnan(value)) {
        std::uint32_t bits = 0;
        std::memcpy(&bits, &value, 4);
        std::snprintf(buffer, sizeof buffer, "nan:%08x", bits);
        return buffer;
    }
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    // Whole numbers below 1e9 are written without an exponent, and -0 keeps its sign as "-0".
    // Larger ones go to the loop: 1e9 comes out as "1e+09".
    if (value == std::floor(value) && std::fabs(value) < 1e9f) {
        std::snprintf(buffer, sizeof buffer, "%.0f", static_cast<double>(value));
        return buffer;
    }
    // Tries one more significant digit each time until the text reads back to the same bits. 0.1f
    // stops at the first try with "0.1"; nine digits are enough for any finite float.
    for (int precision = 1; precision <= 9; ++precision) {
        std::snprintf(buffer, sizeof buffer, "%.*g", precision, static_cast<double>(value));
        float back = 0;
        if (parseFloat(buffer, back) && sameBits(back, value)) break;
    }
    return buffer;
}

// On false, `value` may already have been overwritten, so callers should use it only after true.
bool parseFloat(std::string_view text, float& value) {
    if (text.empty() || text.size() > 40) return false;
    const std::string s(text);
    if (s.rfind("nan:", 0) == 0) {
        // "nan:" plus eight hexadecimal digits makes 12 characters. The bits must also form a NaN,
        // so an ordinary number such as nan:3f800000 (1.0) is refused.
        if (s.size() != 12) return false;
        char* end = nullptr;
        const unsigned long bits = std::strtoul(s.c_str() + 4, &end, 16);
        if (*end != '\0') return false;
        const std::uint32_t b = static_cast<std::uint32_t>(bits);
        std::memcpy(&value, &b, 4);
        return std::isnan(value);
    }
    // Decimal numbers and inf only; no hexadecimal or bare nan spellings.
    for (char c : s)
        if (!(std::strchr("0123456789+-.eE", c) || c == 'i' || c == 'n' || c == 'f')) return false;
    if (s.find("nan") != std::string::npos || s.find('x') != std::string::npos) return false;
    char* end = nullptr;
    errno = 0;
    value = std::strtof(s.c_str(), &end);
    return end && *end == '\0' && end != s.c_str();
}

bool parseInt(std::string_view text, std::int32_t& value) {
    // Twelve characters leave room for -2147483648, which has eleven, and keep the conversion
    // within long long, so the range test below sees the true value. On failure `value` is left as
    // it was.
    if (text.empty() || text.size() > 12) return false;
    const std::string s(text);
    char* end = nullptr;
    errno = 0;
    const long long v = std::strtoll(s.c_str(), &end, 10);
    if (*end != '\0' || errno || v < INT32_MIN || v > INT32_MAX) return false;
    value = static_cast<std::int32_t>(v);
    return true;
}

namespace {

// Bytes from 0x80 up are accepted singly so that Japanese names can stand bare; whether they form
// proper UTF-8 is checked by isIdentifier over the whole name.
bool identifierByte(unsigned char c, bool first) {
    if (c >= 0x80 || c == '_' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return true;
    return !first && c >= '0' && c <= '9';
}

// The bytes as UTF-8 when they convert there and back exactly.
bool convertsExactly(const std::string& sjis, std::string& utf8) {
    utf8 = sjisToUtf8(sjis);
    return isValidUtf8(utf8) && utf8ToSjis(utf8) == sjis;
}

void appendEscaped(std::string& out, unsigned char c) {
    char buffer[8];
    switch (c) {
        case '"': out += "\\\""; return;
        case '\\': out += "\\\\"; return;
        case '\n': out += "\\n"; return;
        case '\t': out += "\\t"; return;
        default: break;
    }
    // Always two digits, matching the reader, which takes exactly two: a following letter such as
    // "a" cannot be drawn into the escape.
    std::snprintf(buffer, sizeof buffer, "\\x%02x", c);
    out += buffer;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

bool isIdentifier(std::string_view utf8) {
    if (utf8.empty()) return false;
    for (std::size_t i = 0; i < utf8.size(); ++i)
        if (!identifierByte(static_cast<unsigned char>(utf8[i]), i == 0)) return false;
    return isValidUtf8(utf8);
}

std::string textLiteral(const ZksText& text) {
    // A negative length has no bytes to quote, so the number itself is kept, as in empty(-1).
    // Length 0 is written as "".
    if (text.length < 0) return "empty(" + std::to_string(text.length) + ")";
    std::string utf8;
    std::string out = "\"";
    if (convertsExactly(text.bytes, utf8)) {
        // Escaping works on the UTF-8 form, because a Shift-JIS character can have 0x5C, the
        // backslash, as its second byte and would be split if escaped byte by byte.
        for (unsigned char c : utf8) {
            if (c < 0x20 || c == 0x7F || c == '"' || c == '\\')
                appendEscaped(out, c);
            else
                out.push_back(static_cast<char>(c));
        }
    } else {
        // Bytes that are no Shift-JIS text keep their values.
        for (unsigned char c : text.bytes) {
            // High bytes are escaped here too, since raw they could make the literal invalid
            // UTF-8: the bytes 41 FF become A\xff.
            if (c < 0x20 || c >= 0x7F || c == '"' || c == '\\')
                appendEscaped(out, c);
            else
                out.push_back(static_cast<char>(c));
        }
    }
    return out + "\"";
}

Result parseTextLiteral(std::string_view literal, ZksText& text) {
    const auto malformed = [](std::string why) { return Result::failure(FailureKind::BadFormat, std::move(why)); };
    text = ZksText{};
    // More than 7 characters means something stands between the brackets. For empty(-1), 9
    // characters long, the substring is the 2 characters from index 6.
    if (literal.rfind("empty(", 0) == 0 && literal.size() > 7 && literal.back() == ')') {
        std::int32_t n = 0;
        if (!parseInt(literal.substr(6, literal.size() - 7), n) || n > 0)
            return malformed("empty(N) needs N of 0 or less");
        text.length = n;
        return Result::success();
    }
    if (literal.size() < 2 || literal.front() != '"' || literal.back() != '"')
        return malformed("expected a text in double quotes");
    const std::string_view body = literal.substr(1, literal.size() - 2);
    std::string run;  // UTF-8 between escapes, converted as a whole
    bool runsValid = true;
    const auto flush = [&] {
        const std::string sjis = utf8ToSjis(run);
        // A character Shift-JIS cannot hold turns into '?'.
        const auto marks = [](const std::string& t) { return std::count(t.begin(), t.end(), '?'); };
        // Question marks the user wrote count on both sides, so only an extra one reveals a lost
        // character. A Shift-JIS second byte starts at 0x40 and cannot be mistaken for '?' (0x3F).
        // One bad run keeps the flag false until the end.
        runsValid = runsValid && isValidUtf8(run) && marks(sjis) == marks(run);
        text.bytes += sjis;
        run.clear();
    };
    for (std::size_t i = 0; i < body.size(); ++i) {
        const char c = body[i];
        if (c == '"')
            return malformed("a double quote inside a text must be written \\\"");
        if (c != '\\') {
            run.push_back(c);
            continue;
        }
        // Steps to the character after the backslash. The three characters "\" reach this refusal,
        // as their body is a single backslash.
        if (++i >= body.size())
            return malformed("a text ends in a lone backslash");
        // The text so far must be converted and stored before the escape's byte, which is a stored
        // value and skips conversion; otherwise the order of bytes would change.
        flush();
        switch (body[i]) {
            case '"': text.bytes.push_back('"'); break;
            case '\\': text.bytes.push_back('\\'); break;
            case 'n': text.bytes.push_back('\n'); break;
            case 't': text.bytes.push_back('\t'); break;
            case 'x': {
                const int hi = i + 1 < body.size() ? hexValue(body[i + 1]) : -1;
                const int lo = i + 2 < body.size() ? hexValue(body[i + 2]) : -1;
                if (hi < 0 || lo < 0)
                    return malformed("\\x needs two hexadecimal digits");
                text.bytes.push_back(static_cast<char>(hi * 16 + lo));
                // Passes the two digits; the loop's own increment then moves to the next
                // character.
                i += 2;
                break;
            }
            default: return malformed(std::string("unknown escape \\") + body[i]);
        }
    }
    // Text after the last escape, or all of it when there are no escapes, is still waiting in
    // `run`.
    flush();
    if (!runsValid)
        return malformed("a text is not valid UTF-8 or holds characters Shift-JIS lacks (write bytes as \\xNN)");
    text.length = static_cast<std::int32_t>(text.bytes.size());
    return Result::success();
}

std::string bareName(const ZksText& name) {
    // An empty result means "cannot be written bare", which nameForm takes as its cue to quote; a
    // name without bytes belongs there too.
    if (name.length <= 0) return {};
    std::string utf8;
    if (!convertsExactly(name.bytes, utf8) || !isIdentifier(utf8)) return {};
    return utf8;
}

std::string nameForm(const ZksText& name) {
    const std::string bare = bareName(name);
    return bare.empty() ? textLiteral(name) : bare;
}

}  // namespace qv::zks
