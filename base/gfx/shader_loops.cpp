/*
 * Reads shader source as a flat list of words and refuses literal array sizes that are too large
 * and loops whose turn count cannot be worked out from constants. words() cuts the text and keeps
 * each word's offset, checkShaderBounds() walks the list once, and its placeOf helper turns an
 * offset back into a file and line for the message. Nothing here knows types or scopes: a loop
 * header is matched word by word against one fixed shape, and any other shape is refused. The
 * first problem in the order of the text ends the check.
 */
#include "base/gfx/shader_loops.h"

#include "base/text/floating_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <vector>

namespace qv::gfx {

namespace {

// Tests plain ASCII ranges, so the answer does not depend on the locale and a negative char is
// simply not part of a name.
bool identChar(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'; }

// `at` is the byte offset in the original code. It has to be kept because comments and blanks
// leave no words, so a word's position in the list says nothing about its line.
struct Word {
    std::string text;
    std::size_t at = 0;
};

// The code as words and single punctuation marks, comments dropped.
std::vector<Word> words(std::string_view code) {
    std::vector<Word> out;
    for (std::size_t i = 0; i < code.size();) {
        const char c = code[i];
        // compare() cuts its length at the end of the text, so a two-character test on the last
        // character just fails to match.
        if (code.compare(i, 2, "//") == 0) {
            const std::size_t e = code.find('\n', i);
            // Stops on the newline rather than after it; the blank branch steps over it. A comment
            // with no newline after it ends the scan.
            i = e == std::string_view::npos ? code.size() : e;
        } else if (code.compare(i, 2, "/*") == 0) {
            const std::size_t e = code.find("*/", i + 2);
            i = e == std::string_view::npos ? code.size() : e + 2;
        } else if (c == '#') {
            // A directive line gives no words. placeOf reads the #line ones from the raw code
            // instead.
            const std::size_t e = code.find('\n', i);
            i = e == std::string_view::npos ? code.size() : e;
        } else if (identChar(c) || (c == '.' && i + 1 < code.size() && code[i + 1] >= '0' && code[i + 1] <= '9')) {
            // Dots stay inside a word, so 1.5f is one word. A sign is a word of its own, which is
            // why `constant` below looks for it separately.
            std::size_t j = i;
            while (j < code.size() && (identChar(code[j]) || code[j] == '.')) ++j;
            out.push_back({std::string(code.substr(i, j - i)), i});
            i = j;
        } else if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
            ++i;
        } else {
            // Two-character operators the loop header uses.
            static const char* kOps[] = {"++", "--", "+=", "-=", "<=", ">=", "==", "!="};
            std::size_t len = 1;
            for (const char* op : kOps)
                if (code.compare(i, 2, op) == 0) len = 2;
            out.push_back({std::string(code.substr(i, len)), i});
            i += len;
        }
    }
    return out;
}

bool isNumber(const std::string& s) {
    if (s.empty()) return false;
    float f = 0;
    std::string_view v = s;
    // One suffix letter is allowed: 4u and 0.5f are numbers.
    if (v.back() == 'u' || v.back() == 'f') v.remove_suffix(1);
    const FloatingRead r = readFloating(v.data(), v.data() + v.size(), f);
    // The whole word must be used up, so 4x is not a number, and neither is one reported as out of
    // range.
    return r.end == v.data() + v.size() && !r.outOfRange;
}

}  // namespace

Result checkShaderBounds(std::string_view code, std::string_view where, bool loops) {
    const std::vector<Word> w = words(code);
    // The line of a place, as the #line lines of the code count it (files included keep their names).
    auto placeOf = [&](std::size_t at) {
        std::string file(where);
        int line = 1;
        for (std::size_t i = 0; i < at && i < code.size();) {
            const std::size_t e = std::min(code.find('\n', i), code.size());
            // The place lies on the line that starts at i, so `line` is already right.
            if (e >= at) break;
            const std::string_view l = code.substr(i, e - i);
            if (l.rfind("#line ", 0) == 0) {
                int n = 0;
                const auto r = std::from_chars(l.data() + 6, l.data() + l.size(), n);
                line = n;
                const std::size_t q = l.find('"', std::size_t(r.ptr - l.data()));
                if (q != std::string_view::npos && l.back() == '"' && l.size() > q + 1) file = std::string(l.substr(q + 1, l.size() - q - 2));
            } else {
                ++line;
            }
            i = e + 1;
        }
        return file + "(" + std::to_string(line) + "): ";
    };
    auto refuse = [&](std::size_t at, const std::string& why) { return Result::failure(FailureKind::Unsupported, placeOf(at) + why); };
    const auto n = w.size();
    // Past the last word this gives an empty word that matches no token, so the header match can
    // look ahead without checking bounds and a loop cut off by the end of the code is refused. The
    // empty string is static because a reference to it is returned.
    auto text = [&](std::size_t i) -> const std::string& {
        static const std::string none;
        return i < n ? w[i].text : none;
    };
    // A constant: a number, with a sign.
    double value = 0;
    // Reads an optional sign and a number at word i and moves i past them. The result goes to the
    // shared `value`, so the caller must copy it before the next call. After a failure i may
    // already be past the sign; the callers here refuse at once, so that does no harm.
    auto constant = [&](std::size_t& i) {
        bool negative = false;
        if (text(i) == "-" || text(i) == "+") negative = text(i++) == "-";
        if (!isNumber(text(i))) return false;
        std::string_view v = text(i);
        if (v.back() == 'u' || v.back() == 'f') v.remove_suffix(1);
        float f = 0;
        readFloating(v.data(), v.data() + v.size(), f);
        value = negative ? -double(f) : double(f);
        ++i;
        return true;
    };
    for (std::size_t i = 0; i < n; ++i) {
        const std::string& t = w[i].text;
        // This matches a literal between brackets wherever it stands, so a subscript such as
        // a[2000] is measured like a declaration.
        if (t == "[" && isNumber(text(i + 1)) && text(i + 2) == "]") {
            unsigned long count = 0;
            const std::string& s = text(i + 1);
            std::from_chars(s.data(), s.data() + s.size(), count);
            if (count > kMaxShaderArrayElements)
                return refuse(w[i].at, "an array of " + s + " elements; at most " + std::to_string(kMaxShaderArrayElements));
        }
        if (!loops) continue;
        if (t == "while" || t == "do") return refuse(w[i].at, "a \"" + t + "\" loop may never end (use for with constant bounds)");
        // i is never moved past a loop once it is checked, so a loop nested in its body gets its
        // own turn here.
        if (t != "for") continue;
        const std::size_t at = w[i].at;
        const std::string bad = "a for loop needs a loop index with a constant start, a constant bound and a constant step";
        // k is the cursor through the header. The tests below advance it as they match and rely on
        // || running from left to right, so their order is the order of the words.
        std::size_t k = i + 1;
        if (text(k++) != "(") return refuse(at, bad);
        if (text(k) != "int" && text(k) != "float" && text(k) != "uint") return refuse(at, bad);
        ++k;
        const std::string index = text(k++);
        // For `for (int i = 0; i < 10; i += 3)`, the index is i and the start is 0; the lines
        // below then find "<", the bound 10 and the step 3.
        if (index.empty() || !identChar(index[0]) || text(k++) != "=" || !constant(k) || text(k++) != ";") return refuse(at, bad);
        const double start = value;
        if (text(k++) != index) return refuse(at, bad);
        const std::string cmp = text(k++);
        if (cmp != "<" && cmp != ">" && cmp != "<=" && cmp != ">=" && cmp != "!=" && cmp != "==") return refuse(at, bad);
        if (!constant(k) || text(k++) != ";") return refuse(at, bad);
        const double bound = value;
        double step = 0;
        if ((text(k) == "++" || text(k) == "--") && text(k + 1) == index) {
            step = text(k) == "++" ? 1 : -1;
            k += 2;
        } else if (text(k) == index && (text(k + 1) == "++" || text(k + 1) == "--")) {
            step = text(k + 1) == "++" ? 1 : -1;
            k += 2;
        } else if (text(k) == index && (text(k + 1) == "+=" || text(k + 1) == "-=")) {
            const bool down = text(k + 1) == "-=";
            k += 2;
            if (!constant(k)) return refuse(at, bad);
            // The constant may carry its own sign, so `i -= -2` gives a step of +2.
            step = down ? -value : value;
        } else {
            return refuse(at, bad);
        }
        if (text(k++) != ")") return refuse(at, bad);
        // The loop must end, and soon: its count from the constants.
        double trips = 0;
        const double span = bound - start;
        // Whether the condition holds before the first turn. If not, as with a start of 8 and `i <
        // 4`, the loop runs zero times whatever its step is.
        const bool runs = cmp == "<" ? start < bound : cmp == "<=" ? start <= bound : cmp == ">" ? start > bound
                        : cmp == ">=" ? start >= bound : cmp == "!=" ? start != bound : start == bound;
        if (!runs) {
            trips = 0;
        } else if (step == 0 || cmp == "==") {
            // 1e30 stands for "never ends". With == the start equals the bound here, so any step
            // other than zero ends the loop after one turn.
            trips = step == 0 ? 1e30 : 1;
        } else if (cmp == "!=") {
            // != ends only if the index lands exactly on the bound: 0 to 10 by 2 takes 5 turns,
            // while by 3 it steps over 10 and counts as endless. The sign test catches a step that
            // leads away from the bound.
            trips = std::fmod(span, step) == 0 && span / step > 0 ? span / step : 1e30;
        } else if ((cmp[0] == '<') != (step > 0)) {
            // The step moves away from the bound, as in `i < 8` with --i.
            trips = 1e30;
        } else {
            // Only <, >, <= and >= get here, so two characters mean the bound itself is included:
            // 0 to 10 by 2 gives 6 turns with <=, and 0 to 10 by 3 gives 4 with < (0, 3, 6, 9).
            trips = cmp.size() == 2 ? std::floor(span / step) + 1 : std::ceil(span / step);
        }
        // The endless marker fails this same limit; the 1e29 test only picks the message.
        if (trips > kMaxShaderLoopIterations)
            return refuse(at, trips >= 1e29 ? std::string("this loop never ends")
                                            : "a loop of " + std::to_string(long(trips)) + " turns; at most " +
                                                  std::to_string(kMaxShaderLoopIterations));
        // The body must not write the index: find its extent (a block, or one statement).
        std::size_t end = k;
        if (text(k) == "{") {
            // The block ends at the brace that brings the depth back to zero; if there is none, it
            // runs to the end of the code.
            int depth = 0;
            for (end = k; end < n; ++end) {
                if (w[end].text == "{") ++depth;
                if (w[end].text == "}" && --depth == 0) break;
            }
        } else {
            // Parentheses count as depth too, so the semicolons inside the header of a nested for
            // do not end the statement early.
            int depth = 0;
            for (end = k; end < n; ++end) {
                if (w[end].text == "(" || w[end].text == "{") ++depth;
                if (w[end].text == ")" || w[end].text == "}") --depth;
                if (w[end].text == ";" && depth <= 0) break;
            }
        }
        for (std::size_t b = k; b < end && b < n; ++b) {
            if (w[b].text != index) continue;
            const std::string& next = text(b + 1);
            const std::string& prev = b > 0 ? w[b - 1].text : text(n);
            if (next == "=" || next == "+=" || next == "-=" || next == "++" || next == "--" || prev == "++" || prev == "--" ||
                next == "*=" || next == "/=")
                return refuse(w[b].at, "the loop index " + index + " is written inside its loop");
            if (next == "*" && text(b + 2) == "=") return refuse(w[b].at, "the loop index " + index + " is written inside its loop");
        }
    }
    return Result::success();
}

}  // namespace qv::gfx
