#include "tools/json_text.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

namespace qv::tool {

void JsonText::grow(std::size_t chars) {
    const std::size_t used = size();
    const std::size_t capacity = std::max<std::size_t>({used + chars, 2 * static_cast<std::size_t>(capacity_ - begin_), 4096});
    auto storage = std::make_unique_for_overwrite<char[]>(capacity);
    if (used) std::memcpy(storage.get(), begin_, used);
    storage_ = std::move(storage);
    begin_ = storage_.get();
    end_ = begin_ + used;
    capacity_ = begin_ + capacity;
}

namespace {

char* writeExponent(char* p, int e) {
    *p++ = e < 0 ? '-' : '+';
    unsigned k = static_cast<unsigned>(e < 0 ? -e : e);
    if (k >= 100) *p++ = static_cast<char>('0' + k / 100), k %= 100;
    *p++ = static_cast<char>('0' + k / 10);  // at least two digits, as printf's %g
    *p++ = static_cast<char>('0' + k % 10);
    return p;
}

// `digits` (k of them, no trailing zeros) times 10 to the power of (point - k), laid out as dump lays
// out a double: fixed from 1e-4 up to 1e15, an exponent outside.
char* shapeDigits(char* p, const char* digits, int k, int point) {
    constexpr int kMinPoint = -4, kMaxPoint = 15;
    if (k <= point && point <= kMaxPoint) {
        p = writeLiteral(p, {digits, static_cast<std::size_t>(k)});
        std::memset(p, '0', static_cast<std::size_t>(point - k));
        p += point - k;
        return writeLiteral(p, ".0");
    }
    if (0 < point && point <= kMaxPoint) {
        p = writeLiteral(p, {digits, static_cast<std::size_t>(point)});
        *p++ = '.';
        return writeLiteral(p, {digits + point, static_cast<std::size_t>(k - point)});
    }
    if (kMinPoint < point && point <= 0) {
        p = writeLiteral(p, "0.");
        std::memset(p, '0', static_cast<std::size_t>(-point));
        p += -point;
        return writeLiteral(p, {digits, static_cast<std::size_t>(k)});
    }
    *p++ = digits[0];
    if (k > 1) {
        *p++ = '.';
        p = writeLiteral(p, {digits + 1, static_cast<std::size_t>(k - 1)});
    }
    *p++ = 'e';
    return writeExponent(p, point - 1);
}

// The shortest digits of a positive finite value from to_chars' scientific form "d.ddde-XX".
template <typename T>
char* writeShortest(char* p, T value) {
    char text[40];
    const char* end = std::to_chars(text, text + sizeof text, value, std::chars_format::scientific).ptr;
    char digits[20];
    int k = 0;
    const char* c = text;
    digits[k++] = *c++;
    if (*c == '.')
        for (++c; *c != 'e'; ++c) digits[k++] = *c;
    ++c;  // 'e'
    const bool negative = *c++ == '-';
    int exponent = 0;
    for (; c < end; ++c) exponent = exponent * 10 + (*c - '0');
    return shapeDigits(p, digits, k, (negative ? -exponent : exponent) + 1);
}

constexpr std::uint64_t kPowersOfTen[20] = {1ull, 10ull, 100ull, 1000ull, 10000ull, 100000ull, 1000000ull, 10000000ull,
    100000000ull, 1000000000ull, 10000000000ull, 100000000000ull, 1000000000000ull, 10000000000000ull,
    100000000000000ull, 1000000000000000ull, 10000000000000000ull, 100000000000000000ull,
    1000000000000000000ull, 10000000000000000000ull};

int digitCount(std::uint64_t v) {
    if (v < 10) return 1;
    if (v >> 32) {
        int n = 10;
        while (n < 20 && v >= kPowersOfTen[n]) ++n;
        return n;
    }
    const auto w = static_cast<std::uint32_t>(v);
    return 1 + (w >= 10) + (w >= 100) + (w >= 1000) + (w >= 10000) + (w >= 100000) + (w >= 1000000) +
           (w >= 10000000) + (w >= 100000000) + (w >= 1000000000);
}

constexpr char kPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Exactly `count` digits of `v` (leading zeros included), two at a time, ending at `end`.
template <typename T>
void writeDigitsBackward(char* end, T v, int count) {
    for (; count >= 2; count -= 2) {
        end -= 2;
        std::memcpy(end, kPairs + 2 * (v % 100), 2);
        v /= 100;
    }
    if (count) end[-1] = static_cast<char>('0' + v % 10);
}

// The four digits of every number below 10000, and four more characters to read past the last.
constexpr auto kQuads = [] {
    std::array<char, 40004> quads{};
    for (int i = 0; i < 10000; ++i) {
        quads[4 * i] = static_cast<char>('0' + i / 1000);
        quads[4 * i + 1] = static_cast<char>('0' + i / 100 % 10);
        quads[4 * i + 2] = static_cast<char>('0' + i / 10 % 10);
        quads[4 * i + 3] = static_cast<char>('0' + i % 10);
    }
    return quads;
}();

// The last `count` (1 to 4) digits of `quad` (below 10000), and up to 4 - count characters more.
char* writeQuad(char* p, std::uint32_t quad, int count) {
    std::memcpy(p, kQuads.data() + 4 * quad + 4 - count, 4);
    return p + count;
}

// Exactly `count` digits of `v`, leading zeros included, and up to three characters more (room for
// them is part of kMaxNumberChars). Below 2^32 four digits at a time from a table.
char* writeFixedDigits(char* p, std::uint64_t v, int count) {
    if (v >> 32) {
        writeDigitsBackward(p + count, v, count);
        return p + count;
    }
    const auto w = static_cast<std::uint32_t>(v);
    if (count <= 4) return writeQuad(p, w, count);
    if (count <= 8) return writeQuad(writeQuad(p, w / 10000, count - 4), w % 10000, 4);
    p = writeQuad(p, w / 100000000, count - 8);
    return writeQuad(writeQuad(p, w / 10000 % 10000, 4), w % 10000, 4);
}

// `m` (n digits, no trailing zero) times 10 to the power of (point - n), laid out as shapeDigits does.
char* shapeNumber(char* p, std::uint64_t m, int n, int point) {
    constexpr int kMinPoint = -4, kMaxPoint = 15;
    if (n <= point && point <= kMaxPoint) {
        p = writeFixedDigits(p, m, n);
        std::memset(p, '0', static_cast<std::size_t>(point - n));
        return writeLiteral(p + (point - n), ".0");
    }
    if (0 < point && point <= kMaxPoint) {
        const std::uint64_t scale = kPowersOfTen[n - point];  // below 2^32 for a float's digits
        p = writeFixedDigits(p, m / scale, point);
        *p++ = '.';
        return writeFixedDigits(p, m % scale, n - point);
    }
    if (kMinPoint < point && point <= 0) {  // "0." and at most three zeros: written as four, the digits over the rest
        std::memcpy(p, "0.0000", 6);
        return writeFixedDigits(p + 2 - point, m, n);
    }
    writeFixedDigits(p + 1, m, n);  // then its first digit moves left of the point
    p[0] = p[1];
    if (n > 1) {
        p[1] = '.';
        p += n + 1;
    } else {
        p += 1;
    }
    *p++ = 'e';
    return writeExponent(p, point - 1);
}

// 10 to the power of i - 45 for i in [0, 90]: the scales of a float's digits, 10^k and 10^-k.
constexpr double kScales[] = {
    1e-45, 1e-44, 1e-43, 1e-42, 1e-41, 1e-40, 1e-39, 1e-38, 1e-37, 1e-36, 1e-35, 1e-34, 1e-33, 1e-32, 1e-31, 1e-30,
    1e-29, 1e-28, 1e-27, 1e-26, 1e-25, 1e-24, 1e-23, 1e-22, 1e-21, 1e-20, 1e-19, 1e-18, 1e-17, 1e-16, 1e-15, 1e-14,
    1e-13, 1e-12, 1e-11, 1e-10, 1e-09, 1e-08, 1e-07, 1e-06, 1e-05, 1e-04, 1e-03, 1e-02, 1e-01, 1e+00, 1e+01, 1e+02,
    1e+03, 1e+04, 1e+05, 1e+06, 1e+07, 1e+08, 1e+09, 1e+10, 1e+11, 1e+12, 1e+13, 1e+14, 1e+15, 1e+16, 1e+17, 1e+18,
    1e+19, 1e+20, 1e+21, 1e+22, 1e+23, 1e+24, 1e+25, 1e+26, 1e+27, 1e+28, 1e+29, 1e+30, 1e+31, 1e+32, 1e+33, 1e+34,
    1e+35, 1e+36, 1e+37, 1e+38, 1e+39, 1e+40, 1e+41, 1e+42, 1e+43, 1e+44, 1e+45};
double powerOfTen(int exponent) { return kScales[exponent + 45]; }  // exponent in [-45, 45]

// The shortest digits of a positive finite float, as m times 10^k: of the numbers in the float's
// rounding interval, one with the fewest digits and, of those, the nearest the float. The float and
// the interval's ends (halfway to its neighbours) are exact in a double; only scaling them by a power
// of ten rounds, by far less than the margin kept here from an end or a tie. A number that near one is
// left to to_chars (false): no end of an interval is ever taken, so which ends belong to it (the
// even mantissa's) does not matter.
bool shortestFloatDigits(float value, std::uint64_t& m, int& k) {
    std::uint32_t bits;
    std::memcpy(&bits, &value, 4);
    const int biased = static_cast<int>(bits >> 23);
    const std::uint32_t mantissa = bits & 0x7fffff;
    const double v = value;
    // The gap to the next float up, 2^e2 (denormals: 2^-149), made from its bits.
    const int e2 = std::max(biased, 1) - 150;
    const std::uint64_t gapBits = static_cast<std::uint64_t>(e2 + 1023) << 52;
    double gap;
    std::memcpy(&gap, &gapBits, 8);
    double low = v - gap / 2;
    // 10^k <= width < 10^(k + 1): the interval holds a multiple of 10^k, and at most one of 10^(k + 1),
    // which when it is there has the fewest digits. The width is mostly the gap, 2^e2, whose
    // floor(log10) is floor(e2 log10 2), no power of two but 1 being a power of ten.
    k = (e2 * 78913) >> 18;
    if (mantissa == 0 && biased > 1) {  // a power of two: the gap below is half the one above
        low = v - gap / 4;
        const double width = 0.75 * gap;
        k = ((e2 - 1) * 78913) >> 18;   // 2^(e2 - 1) <= width < 2^e2
        if (powerOfTen(k + 1) <= width) ++k;
    }
    const double high = v + gap / 2;

    // In units of 10^k the values stay below 2^31: plain signed conversions.
    const double s = powerOfTen(-k);
    const double a = low * s, b = high * s, c = v * s;
    constexpr double kMargin = 1e-6;  // the scaling rounds by less than 1e-7 of a unit
    const auto whole = [](double x) { return static_cast<std::int64_t>(x); };
    const double fa = a - static_cast<double>(whole(a)), fb = b - static_cast<double>(whole(b));
    const double fc = c - static_cast<double>(whole(c));
    if (fa < kMargin || fa > 1 - kMargin || fb < kMargin || fb > 1 - kMargin || std::fabs(fc - 0.5) < kMargin)
        return false;
    const std::int64_t first = whole(a) + 1, last = whole(b);
    if (const std::int64_t tens = last - last % 10; tens >= first) {
        m = static_cast<std::uint64_t>(tens);
        return true;
    }
    const std::int64_t nearest = whole(c) + (fc > 0.5);
    m = static_cast<std::uint64_t>(nearest < first ? first : nearest > last ? last : nearest);
    return true;
}

char* writeShortestFloat(char* p, float value) {
    std::uint64_t m;
    int k;
    if (!shortestFloatDigits(value, m, k)) return writeShortest(p, value);
    auto digits = static_cast<std::uint32_t>(m);  // at most 9 digits
    while (digits % 10 == 0) digits /= 10, ++k;
    const int n = digitCount(digits);
    m = digits;
    return shapeNumber(p, m, n, n + k);
}

}  // namespace

char* writeJsonInteger(char* p, long long value) {
    auto magnitude = static_cast<std::uint64_t>(value);
    if (value < 0) *p++ = '-', magnitude = 0 - magnitude;
    return writeFixedDigits(p, magnitude, digitCount(magnitude));
}

char* writeJsonFloat(char* p, float value) {
    if (!std::isfinite(value)) return writeLiteral(p, "null");
    if (std::signbit(value)) *p++ = '-', value = -value;
    // Whole values below 2^24 are exactly their shortest digits (above it whole floats are not all
    // exact, and their shortest digits may be rounder): most of a model's normals and colours.
    if (value < 16777216.0f) {
        const auto whole = static_cast<std::uint32_t>(value);
        if (static_cast<float>(whole) == value) return writeLiteral(writeFixedDigits(p, whole, digitCount(whole)), ".0");
    }
    return writeShortestFloat(p, value);
}

char* writeJsonDouble(char* p, double value) {
    if (!std::isfinite(value)) return writeLiteral(p, "null");
    if (std::signbit(value)) *p++ = '-', value = -value;
    if (value < 1e15) {  // whole doubles below 1e15, as whole floats
        const auto whole = static_cast<std::uint64_t>(value);
        if (static_cast<double>(whole) == value) return writeLiteral(writeFixedDigits(p, whole, digitCount(whole)), ".0");
    }
    return writeShortest(p, value);
}

double shortestDecimal(float value) {
    if (!std::isfinite(value)) return value;
    char text[40];
    const char* end = std::to_chars(text, text + sizeof text, value, std::chars_format::scientific).ptr;
    double nearest = 0;
    std::from_chars(text, end, nearest);
    return nearest;
}

namespace {

// Strings of plain printable ASCII are written as they are; anything else is escaped by nlohmann's
// own serializer (control characters, quotes, invalid UTF-8 replaced).
void appendString(JsonText& out, const std::string& text) {
    const bool plain = std::all_of(text.begin(), text.end(), [](char c) {
        return c >= 0x20 && c < 0x7f && c != '"' && c != '\\';
    });
    if (!plain) {
        out.append(nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
        return;
    }
    char* p = out.room(text.size() + 2);
    *p++ = '"';
    p = writeLiteral(p, text);
    *p++ = '"';
    out.commit(p);
}

}  // namespace

void appendJson(JsonText& out, const nlohmann::json& value, int indent, JsonBinaryWriter onBinary, void* context) {
    using nlohmann::json;
    switch (value.type()) {
    case json::value_t::object:
    case json::value_t::array: {
        const bool object = value.is_object();
        if (value.empty()) {
            out.append(object ? "{}" : "[]");
            return;
        }
        out.append(object ? "{" : "[");
        bool first = true;
        for (auto it = value.begin(); it != value.end(); ++it) {
            char* p = out.room(indent + 2 + kIndentSlack + 2);
            if (!first) *p++ = ',';
            first = false;
            out.commit(writeNewLine(p, indent + 2));
            if (object) {
                appendString(out, it.key());
                out.append(": ");
            }
            appendJson(out, *it, indent + 2, onBinary, context);
        }
        out.commit(writeNewLine(out.room(indent + 1 + kIndentSlack), indent));
        out.append(object ? "}" : "]");
        return;
    }
    case json::value_t::string:
        appendString(out, value.get_ref<const std::string&>());
        return;
    case json::value_t::boolean:
        out.append(value.get<bool>() ? "true" : "false");
        return;
    case json::value_t::number_integer:
        out.commit(writeJsonInteger(out.room(kMaxNumberChars), value.get<std::int64_t>()));
        return;
    case json::value_t::number_unsigned: {
        char* p = out.room(kMaxNumberChars);
        out.commit(std::to_chars(p, p + kMaxNumberChars, value.get<std::uint64_t>()).ptr);
        return;
    }
    case json::value_t::number_float:
        out.commit(writeJsonDouble(out.room(kMaxNumberChars), value.get<double>()));
        return;
    case json::value_t::null:
        out.append("null");
        return;
    case json::value_t::binary:
        if (onBinary && onBinary(context, value, indent)) return;
        [[fallthrough]];
    default:  // as dump writes them
        out.append(value.dump(-1, ' ', false, json::error_handler_t::replace));
        return;
    }
}

}  // namespace qv::tool
