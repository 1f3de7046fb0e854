#include "tools/json/json_text.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

namespace qv::tools {

void JsonText::grow(std::size_t chars) {
    const std::size_t used = size();
    const std::size_t capacity = std::max<std::size_t>({used + chars, 2 * static_cast<std::size_t>(capacity_ - begin_), 4096});
    auto storage = std::unique_ptr<char[]>(new char[capacity]);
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

// The eight decimal digits of v (below 10^8, leading zeros included) as eight characters in memory
// order, computed in one register: halves of four digits, quarters of two, then single digits, each
// step dividing every lane at once by a multiplication. Nothing is read back from memory, so the
// stores that follow never wait on a partial overlap.
std::uint64_t eightDigits(std::uint32_t v) {
    const std::uint32_t high = v / 10000, low = v % 10000;
    std::uint64_t x = high | (std::uint64_t{low} << 32);
    const std::uint64_t hundreds = ((x * 10486) >> 20) & 0x0000007f0000007full;  // y / 100 for y < 10^4
    x = hundreds | ((x - hundreds * 100) << 16);
    const std::uint64_t tens = ((x * 103) >> 10) & 0x000f000f000f000full;  // z / 10 for z < 100
    x = tens | ((x - tens * 10) << 8);
    return x + 0x3030303030303030ull;
}

void store8(char* p, std::uint64_t bytes) { std::memcpy(p, &bytes, 8); }

constexpr char kPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Exactly `count` digits of `v` (leading zeros included), two at a time, ending at `end`.
void writeDigitsBackward(char* end, std::uint64_t v, int count) {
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
// them is part of kMaxNumberChars). Below 2^32 four digits at a time from a table: an integer's
// length is known from compares at once, so the next one's place does not wait on its digits.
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

// A float's n digits (no trailing zero) times 10 to the power of (point - n), laid out as
// shapeDigits does: with `first` (1) a "1" and the other n - 1 in `rest`, else (0) all n in `rest`, in
// memory order in its low bytes. They are stored in place: no digit is moved in memory.
char* shapeFloatDigits(char* p, int first, std::uint64_t rest, int n, int point) {
    constexpr int kMinPoint = -4, kMaxPoint = 15;
    if (0 < point && point <= kMaxPoint) {
        *p = '1';  // the lead digit, or overwritten
        store8(p + first, rest);
        if (n <= point) {  // whole: zeros to the point
            std::memset(p + n, '0', static_cast<std::size_t>(point - n));
            return writeLiteral(p + point, ".0");
        }
        p[point] = '.';
        store8(p + point + 1, rest >> (8 * (point - first)));
        return p + n + 1;
    }
    if (kMinPoint < point && point <= 0) {  // "0." and at most three zeros: written as four, the digits over the rest
        std::memcpy(p, "0.0000", 6);
        p += 2 - point;
        *p = '1';
        store8(p + first, rest);
        return p + n;
    }
    if (first) {
        p[0] = '1';
    } else {
        p[0] = static_cast<char>(rest);
        rest >>= 8;
    }
    if (n > 1) {
        p[1] = '.';
        store8(p + 2, rest);
        p += n + 1;
    } else {
        p += 1;
    }
    *p++ = 'e';
    return writeExponent(p, point - 1);
}

// 10^e for e in [-31, 45] (the scales a float's digits take) as g * 2^(f - 63), 2^63 <= g < 2^64 and
// f = floor(log2 10^e): exact up to 10^27, rounded up below 1 and above 10^27.
constexpr std::uint64_t kScaledPowersOfTen[] = {
    0x81ceb32c4b43fcf5ull, 0xa2425ff75e14fc32ull, 0xcad2f7f5359a3b3full, 0xfd87b5f28300ca0eull,
    0x9e74d1b791e07e49ull, 0xc612062576589ddbull, 0xf79687aed3eec552ull, 0x9abe14cd44753b53ull,
    0xc16d9a0095928a28ull, 0xf1c90080baf72cb2ull, 0x971da05074da7befull, 0xbce5086492111aebull,
    0xec1e4a7db69561a6ull, 0x9392ee8e921d5d08ull, 0xb877aa3236a4b44aull, 0xe69594bec44de15cull,
    0x901d7cf73ab0acdaull, 0xb424dc35095cd810ull, 0xe12e13424bb40e14ull, 0x8cbccc096f5088ccull,
    0xafebff0bcb24aaffull, 0xdbe6fecebdedd5bfull, 0x89705f4136b4a598ull, 0xabcc77118461cefdull,
    0xd6bf94d5e57a42bdull, 0x8637bd05af6c69b6ull, 0xa7c5ac471b478424ull, 0xd1b71758e219652cull,
    0x83126e978d4fdf3cull, 0xa3d70a3d70a3d70bull, 0xcccccccccccccccdull, 0x8000000000000000ull,
    0xa000000000000000ull, 0xc800000000000000ull, 0xfa00000000000000ull, 0x9c40000000000000ull,
    0xc350000000000000ull, 0xf424000000000000ull, 0x9896800000000000ull, 0xbebc200000000000ull,
    0xee6b280000000000ull, 0x9502f90000000000ull, 0xba43b74000000000ull, 0xe8d4a51000000000ull,
    0x9184e72a00000000ull, 0xb5e620f480000000ull, 0xe35fa931a0000000ull, 0x8e1bc9bf04000000ull,
    0xb1a2bc2ec5000000ull, 0xde0b6b3a76400000ull, 0x8ac7230489e80000ull, 0xad78ebc5ac620000ull,
    0xd8d726b7177a8000ull, 0x878678326eac9000ull, 0xa968163f0a57b400ull, 0xd3c21bcecceda100ull,
    0x84595161401484a0ull, 0xa56fa5b99019a5c8ull, 0xcecb8f27f4200f3aull, 0x813f3978f8940985ull,
    0xa18f07d736b90be6ull, 0xc9f2c9cd04674edfull, 0xfc6f7c4045812297ull, 0x9dc5ada82b70b59eull,
    0xc5371912364ce306ull, 0xf684df56c3e01bc7ull, 0x9a130b963a6c115dull, 0xc097ce7bc90715b4ull,
    0xf0bdc21abb48db21ull, 0x96769950b50d88f5ull, 0xbc143fa4e250eb32ull, 0xeb194f8e1ae525feull,
    0x92efd1b8d0cf37bfull, 0xb7abc627050305aeull, 0xe596b7b0c643c71aull, 0x8f7e32ce7bea5c70ull,
    0xb35dbf821ae4f38cull,
};
constexpr int kMinScale = -31;

int floorLog10Pow2(int e) { return (e * 78913) >> 18; }                    // floor(e log10 2), |e| < 1600
int floorLog10ThreeQuartersPow2(int e) { return (e * 78913 - 32753) >> 18; }  // floor(log10(3/4 2^e)), float exponents
int floorLog2Pow10(int e) { return (e * 1741647) >> 19; }                  // floor(e log2 10), |e| < 100

// `cp` (a float's significand, times 4, shifted left) times g / 2^64 is the value in units of 10^k,
// times 4, with 32 bits after its point: returns the whole part, its lowest bit set when anything
// followed the point. Scaling by a rounded-up power of ten never moves a float's fraction across a
// 2^-32 boundary, so "exact" and "inexact" come out as they are.
std::uint32_t scaleRoundOdd(std::uint64_t g, std::uint64_t cp) {
    const auto high = static_cast<std::uint64_t>((static_cast<unsigned __int128>(g) * cp) >> 64);
    return static_cast<std::uint32_t>(high >> 32) | static_cast<std::uint32_t>((high & 0xffffffffu) != 0);
}

// The shortest digits of a positive finite float, as m times 10^k: of the numbers in the float's
// rounding interval (its ends in it when its significand is even, as a reader rounds ties), one with
// the fewest digits and, of those, the nearest the float (the even one of two as near). The float is
// c 2^q; the interval, 2^q wide (3/4 of that for a power of two, whose gap below is half the one above),
// holds at least one multiple of 10^k and at most one of 10^(k + 1). The value and the interval's ends
// are scaled to units of 10^k, times 4, with one multiplication each.
void shortestFloatDigits(float value, std::uint32_t& m, int& k) {
    std::uint32_t bits;
    std::memcpy(&bits, &value, 4);
    const int biased = static_cast<int>(bits >> 23);
    const std::uint32_t mantissa = bits & 0x7fffff;
    const std::uint32_t c = biased ? mantissa | 0x800000 : mantissa;
    const int q = std::max(biased, 1) - 150;
    const std::uint32_t outside = c & 1;  // an odd significand's interval leaves out its ends
    const std::uint64_t cb = std::uint64_t{c} << 2, cbr = cb + 2;
    std::uint64_t cbl;
    if (mantissa == 0 && biased > 1) {
        cbl = cb - 1;
        k = floorLog10ThreeQuartersPow2(q);
    } else {
        cbl = cb - 2;
        k = floorLog10Pow2(q);
    }
    const int h = q + floorLog2Pow10(-k) + 33;  // 33 to 36
    const std::uint64_t g = kScaledPowersOfTen[-k - kMinScale];
    const std::uint32_t vb = scaleRoundOdd(g, cb << h), vbl = scaleRoundOdd(g, cbl << h), vbr = scaleRoundOdd(g, cbr << h);

    const std::uint32_t s = vb >> 2;  // the multiple of 10^k at or below the value
    const std::uint32_t down = s / 10 * 10, up = down + 10;  // the one multiple of 10^(k + 1) it may hold
    const bool downIn = vbl + outside <= down << 2, upIn = (up << 2) + outside <= vbr;
    const std::uint32_t t = s + 1;
    const bool sIn = vbl + outside <= s << 2, tIn = (t << 2) + outside <= vbr;
    const std::uint32_t middle = (s + t) << 1;  // both in: the nearer, the even one at the middle
    // Chosen by arithmetic, not by branches: which one wins is as unpredictable as the digits.
    const std::uint32_t nearerIsS = (vb < middle) | ((vb == middle) & ((s & 1) == 0));
    const std::uint32_t oneIsS = (sIn & !tIn) | ((sIn == tIn) & nearerIsS);
    const std::uint32_t one = t - oneIsS;  // s is t - 1
    const std::uint32_t ten = up - 10 * static_cast<std::uint32_t>(downIn);
    const std::uint32_t useTen = (s >= 10) & (downIn != upIn);  // below 10 a multiple of 10 is no shorter
    m = one ^ ((one ^ ten) & (0u - useTen));
}

// The float's digits, m (below 1.7 10^8) times 10^k, made as nine digits in a register (the first
// apart). Where the point goes is known from m's size at once, so the layout is chosen while the digits
// are still being made; the zeros after them (which only shorten the text) are counted by a bit scan.
char* writeShortestFloat(char* p, float value) {
    std::uint32_t m;
    int k;
    shortestFloatDigits(value, m, k);
    const int count = digitCount(m);  // with the zeros at its end
    // Whether there are nine digits is as unpredictable as the digits: no branch on it.
    const int lead = count == 9;
    std::uint64_t digits = eightDigits(m - 100000000u * static_cast<std::uint32_t>(lead));
    const std::uint64_t marks = digits ^ 0x3030303030303030ull;  // a digit's byte is 0 where it is a zero
    const int trailing = std::countl_zero(marks) / 8;           // 8 (all zeros) only after the lead digit
    digits >>= 8 * (8 - count + lead);
    return shapeFloatDigits(p, lead, digits, count - trailing, count + k);
}

}  // namespace

char* writeJsonInteger(char* p, long long value) {
    auto magnitude = static_cast<std::uint64_t>(value);
    if (value < 0) *p++ = '-', magnitude = 0 - magnitude;
    return writeFixedDigits(p, magnitude, digitCount(magnitude));
}

char* writeJsonFloat(char* p, float value) {
    if (!std::isfinite(value)) return writeLiteral(p, "null");
    *p = '-';  // kept for a negative value: normals' signs follow no pattern a branch could learn
    p += std::signbit(value);
    value = std::fabs(value);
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
    // A model's float in the document is the double nearest its shortest digits: those digits are
    // the double's shortest too (they are at most 9, far fewer than a double keeps).
    if (value <= std::numeric_limits<float>::max()) {
        const auto single = static_cast<float>(value);
        if (shortestDecimal(single) == value) return writeShortestFloat(p, single);
    }
    return writeShortest(p, value);
}

double shortestDecimal(float value) {
    if (!std::isfinite(value) || value == 0) return value;
    const float magnitude = std::fabs(value);
    if (magnitude < 16777216.0f && static_cast<float>(static_cast<std::uint32_t>(magnitude)) == magnitude) return value;
    std::uint32_t m;
    int k;
    shortestFloatDigits(magnitude, m, k);
    // m (below 2^30) and 10^|k| up to 10^22 are exact doubles: one multiplication or division rounds
    // once, to the nearest. Further out the decimal text is read.
    static constexpr double kExact[23] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11,
                                          1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    double nearest;
    if (0 <= k && k <= 22) {
        nearest = static_cast<double>(m) * kExact[k];
    } else if (-22 <= k && k < 0) {
        nearest = static_cast<double>(m) / kExact[-k];
    } else {
        char text[2 * kMaxNumberChars];
        char* end = writeJsonInteger(text, m);
        *end++ = 'e';
        end = writeJsonInteger(end, k);
        nearest = 0;
        std::from_chars(text, end, nearest);
    }
    return std::signbit(value) ? -nearest : nearest;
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

bool isNumberArray(const nlohmann::json& value) {
    if (!value.is_array()) return false;
    for (const nlohmann::json& item : value)
        if (!item.is_number() && !item.is_null() && !isNumberArray(item)) return false;
    return true;
}

void appendNumberArray(JsonText& out, const nlohmann::json& array) {
    out.append("[");
    bool first = true;
    for (const nlohmann::json& item : array) {
        if (!first) out.append(", ");
        first = false;
        if (item.is_array()) appendNumberArray(out, item);
        else appendJson(out, item);
    }
    out.append("]");
}

void appendJson(JsonText& out, const nlohmann::json& value, int indent, JsonBinaryWriter onBinary, void* context) {
    using nlohmann::json;
    switch (value.type()) {
    case json::value_t::object:
    case json::value_t::array: {
        const bool object = value.is_object();
        if (!object && isNumberArray(value)) {
            appendNumberArray(out, value);
            return;
        }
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

}  // namespace qv::tools
