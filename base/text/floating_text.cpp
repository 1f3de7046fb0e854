#include "base/text/floating_text.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string>


namespace qv {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool startsWithNoCase(const char* p, const char* end, const char* word) {
    for (; *word; ++word, ++p)
        if (p >= end || (*p | 0x20) != *word) return false;
    return true;
}

// The end of the number the grammar accepts at p, or null.
const char* numberEnd(const char* p, const char* end) {
    if (p < end && *p == '-') ++p;
    if (startsWithNoCase(p, end, "infinity")) return p + 8;
    if (startsWithNoCase(p, end, "inf")) return p + 3;
    if (startsWithNoCase(p, end, "nan")) {
        const char* q = p + 3;
        if (q < end && *q == '(') {
            const char* r = q + 1;
            while (r < end && (isDigit(*r) || ((*r | 0x20) >= 'a' && (*r | 0x20) <= 'z') || *r == '_')) ++r;
            if (r < end && *r == ')') return r + 1;
        }
        return q;
    }
    bool digits = false;
    while (p < end && isDigit(*p)) ++p, digits = true;
    if (p < end && *p == '.') {
        ++p;
        while (p < end && isDigit(*p)) ++p, digits = true;
    }
    if (!digits) return nullptr;
    if (p < end && (*p == 'e' || *p == 'E')) {
        const char* q = p + 1;
        if (q < end && (*q == '-' || *q == '+')) ++q;
        if (q < end && isDigit(*q)) {
            while (q < end && isDigit(*q)) ++q;
            p = q;
        }
    }
    return p;
}

template <typename T, typename Convert>
FloatingRead readWith(const char* begin, const char* end, T& value, Convert convert) {
    FloatingRead read;
    const char* stop = numberEnd(begin, end);
    if (!stop) return read;
    // strtod reads up to its own end; the copy ends where the number does.
    const std::string text(begin, stop);
    errno = 0;
    char* converted = nullptr;
    const T v = convert(text.c_str(), &converted);
    read.end = stop;
    // ERANGE also flags results that merely lost precision (denormals); only overflow and underflow to 0 are out of range.
    if (errno == ERANGE && (std::isinf(v) || v == T(0))) {
        read.outOfRange = true;
        return read;
    }
    value = v;
    return read;
}

}  // namespace

FloatingRead readFloating(const char* begin, const char* end, double& value) {
    return readWith(begin, end, value, [](const char* s, char** e) { return std::strtod(s, e); });
}

FloatingRead readFloating(const char* begin, const char* end, float& value) {
    return readWith(begin, end, value, [](const char* s, char** e) { return std::strtof(s, e); });
}

}  // namespace qv
