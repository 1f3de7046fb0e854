/*
 * Converts bytes, texts and floats to JSON forms that can be turned back into the same bits, and
 * reads such fields back with checks. The writing functions choose a plain value where it survives
 * the trip and a tagged object ("hex" or "bits") where it does not; StoredJsonReader accepts both.
 * Its methods return false on failure and leave the reason in the caller's error string.
 */
#include "tools/json/stored_json.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/text/sjis.h"

namespace qv::tools {

using nlohmann::json;

std::string toHex(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string s;
    // The unsigned type matters: a negative char would give a negative index into digits.
    for (unsigned char c : bytes) {
        s.push_back(digits[c >> 4]);
        s.push_back(digits[c & 15]);
    }
    return s;
}

// On a bad digit, out keeps the bytes decoded so far, so use it only after true. "8a" gives 8 * 16
// + 10 = 138.
bool fromHex(const std::string& hex, std::string& out) {
    if (hex.size() % 2) return false;
    out.clear();
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        int v = 0;
        for (int k = 0; k < 2; ++k) {
            const char c = hex[i + k];
            const int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
            if (d < 0) return false;
            v = v * 16 + d;
        }
        out.push_back(static_cast<char>(v));
    }
    return true;
}

json storedTextToJson(const std::string& sjis) {
    const std::string utf8 = sjisToUtf8(sjis);
    // Comparing the round trip catches bytes that the conversion would replace or normalize, which
    // packing could not restore.
    if (utf8ToSjis(utf8) == sjis) return utf8;
    return json{{"hex", toHex(sjis)}};
}

json storedFloatToJson(float f) {
    if (std::isfinite(f)) return f;
    std::uint32_t bits;
    std::memcpy(&bits, &f, 4);
    char text[16];
    std::snprintf(text, sizeof text, "%08x", bits);
    return json{{"bits", text}};
}

// Keeps an earlier message, so the string must be empty before a new read. Always returning false
// lets callers fail and return in one statement.
bool StoredJsonReader::fail(const std::string& where, const std::string& why) {
    if (error.empty()) error = where + ": " + why;
    return false;
}

bool StoredJsonReader::integer(const json& j, const char* key, std::int32_t& out, const std::string& where, bool required) {
    if (!j.is_object() || !j.contains(key)) return required ? fail(where, std::string("needs \"") + key + "\"") : true;
    std::int64_t n = 0;
    if (!whole(j[key], INT32_MIN, INT32_MAX, n, where + "." + key)) return false;
    out = static_cast<std::int32_t>(n);
    return true;
}

bool StoredJsonReader::whole(const json& v, std::int64_t low, std::int64_t high, std::int64_t& out, const std::string& where) {
    if (!v.is_number_integer()) return fail(where, "is not a whole number");
    // A value above the signed 64-bit range would turn negative in the conversion below and might
    // pass the low bound, so it is compared unsigned first. This needs high to be non-negative.
    if (v.is_number_unsigned() && v.get<std::uint64_t>() > static_cast<std::uint64_t>(high))
        return fail(where, "is outside " + std::to_string(low) + ".." + std::to_string(high));
    const auto n = v.get<long long>();
    if (n < low || n > high) return fail(where, "is outside " + std::to_string(low) + ".." + std::to_string(high));
    out = n;
    return true;
}

bool StoredJsonReader::real(const json& v, float& out, const std::string& where) {
    if (v.is_number()) {
        out = v.get<float>();
        return true;
    }
    // The contains test must come first: operator[] on a const json needs the key to exist.
    if (v.is_object() && v.contains("bits") && v["bits"].is_string()) {
        const std::string s = v["bits"].get<std::string>();
        char* end = nullptr;
        const unsigned long bits = std::strtoul(s.c_str(), &end, 16);
        if (s.empty() || *end || bits > 0xFFFFFFFFul) return fail(where, "has bits that are not 8 hex digits");
        const auto b = static_cast<std::uint32_t>(bits);
        std::memcpy(&out, &b, 4);
        return true;
    }
    return fail(where, "is not a number");
}

bool StoredJsonReader::reals(const json& v, float* out, std::size_t n, const std::string& where) {
    if (!v.is_array() || v.size() != n) return fail(where, "needs " + std::to_string(n) + " numbers");
    // Elements before the failing one have already been written to out.
    for (std::size_t i = 0; i < n; ++i)
        if (!real(v[i], out[i], where)) return false;
    return true;
}

bool StoredJsonReader::bytes(const json& v, std::string& out, const std::string& where, std::size_t maxBytes) {
    if (v.is_string()) {
        out = utf8ToSjis(v.get<std::string>());
    } else if (v.is_object() && v.contains("hex") && v["hex"].is_string()) {
        if (!fromHex(v["hex"].get<std::string>(), out)) return fail(where, "has hex that is not pairs of digits");
    } else {
        return fail(where, "is not a text");
    }
    // The limit counts converted bytes, not characters: a hiragana letter takes two bytes in
    // Shift-JIS, so 127 of them (254 bytes) fit into 255.
    if (out.size() > maxBytes) return fail(where, "is longer than " + std::to_string(maxBytes) + " bytes in Shift-JIS");
    return true;
}

bool StoredJsonReader::trailing(const json& j, std::string& out, const std::string& where) {
    out.clear();
    // A missing field is valid and means that no bytes follow.
    if (!j.contains("trailing")) return true;
    if (!j["trailing"].is_string() || !fromHex(j["trailing"].get<std::string>(), out)) return fail(where + ".trailing", "is not hex");
    return true;
}

}  // namespace qv::tools
