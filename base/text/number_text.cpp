/*
 * Turns text typed for an option into numbers held to a range the caller gives. parseWholeNumber
 * does the core work: parseWholeNumberList splits at commas, parseSize at an 'x', and both hand it
 * the pieces. parseDecimalNumber checks the form itself and leaves the conversion to strtod. A
 * refusal carries a kind and a sentence stating the option's rule, and the output arguments are
 * written only once the whole text has passed.
 */
#include "base/text/number_text.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace qv {

namespace {

// Long enough for any range an option has; longer texts are refused before they are converted.
constexpr std::size_t kMaxDigits = 40;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

std::string quoted(std::string_view text) { return "'" + std::string(text) + "'"; }

// Prints up to 15 significant digits without trailing zeros, so a limit of 16.667 reads as
// "16.667" and 5 as "5" in the refusal.
std::string decimalText(double v) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.15g", v);
    return buffer;
}

}  // namespace

Result parseWholeNumber(std::string_view option, std::string_view text, std::int64_t min, std::int64_t max,
                        std::int64_t& out) {
    const std::string rule = std::string(option) + " takes a whole number from " + std::to_string(min) + " to " +
                             std::to_string(max) + ", not " + quoted(text);
    auto refuse = [&rule](FailureKind kind) { return Result::failure(kind, rule); };
    std::size_t i = 0;
    // A '-' counts as a sign only when the range goes below zero; otherwise it stays in the text
    // and fails the digit test as BadFormat.
    const bool negative = !text.empty() && text[0] == '-' && min < 0;
    if (negative) ++i;
    // Empty text and a lone "-" end here.
    if (i == text.size()) return refuse(FailureKind::BadFormat);
    // The magnitude may reach max (or -min): digits past it are refused as they come, so nothing overflows.
    const std::uint64_t limit = negative ? std::uint64_t(-(min + 1)) + 1 : std::uint64_t(max < 0 ? 0 : max);
    std::uint64_t value = 0;
    for (; i < text.size(); ++i) {
        if (!isDigit(text[i])) return refuse(FailureKind::BadFormat);
        const unsigned d = unsigned(text[i] - '0');
        // The first test keeps the second from wrapping: value * 10 is formed only when value is
        // at most limit / 10. With max 255, "256" reaches value 25, which is not above 25, and
        // then 256 > 255 refuses it.
        if (value > limit / 10 || value * 10 + d > limit) {
            // A bad character further on still makes it no number at all.
            for (++i; i < text.size(); ++i)
                if (!isDigit(text[i])) return refuse(FailureKind::BadFormat);
            return refuse(FailureKind::TooLarge);
        }
        value = value * 10 + d;
    }
    // The lowest int64 has a magnitude one above the highest, so one comes off before the sign
    // changes and again after it: 5 gives -4 - 1 = -5.
    const std::int64_t v = negative ? (value == 0 ? 0 : -std::int64_t(value - 1) - 1) : std::int64_t(value);
    // The loop bounds only the magnitude, so in a range of 10 to 20 a "5" gets this far and is
    // refused here.
    if (v < min || v > max) return refuse(FailureKind::TooLarge);
    out = v;
    return Result::success();
}

Result parseDecimalNumber(std::string_view option, std::string_view text, double above, bool aboveIsAllowed,
                          double max, double& out) {
    const std::string rule = std::string(option) + " takes a decimal number " + (aboveIsAllowed ? "from " : "above ") +
                             decimalText(above) + " to " + decimalText(max) + ", not " + quoted(text);
    auto refuse = [&rule](FailureKind kind) { return Result::failure(kind, rule); };
    // digits [ "." digits ], or "." digits: nothing else.
    std::size_t i = 0, digits = 0;
    while (i < text.size() && isDigit(text[i])) ++i, ++digits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && isDigit(text[i])) ++i, ++digits;
    }
    // The count covers both sides of the point, so ".5" and "5." pass while "." alone does not.
    if (digits == 0 || i != text.size()) return refuse(FailureKind::BadFormat);
    if (text.size() > kMaxDigits) return refuse(FailureKind::TooLarge);
    // strtod reads up to a terminating zero, which a string_view does not promise.
    const std::string copy(text);
    const double v = std::strtod(copy.c_str(), nullptr);
    if (v > max || v < above || (v == above && !aboveIsAllowed)) return refuse(FailureKind::TooLarge);
    out = v;
    return Result::success();
}

Result parseWholeNumberList(std::string_view option, std::string_view text, std::int64_t min, std::int64_t max,
                            std::vector<int>& out) {
    std::vector<int> values;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = text.find(',', start);
        // An empty piece, as in "37,,38", "37," or an empty text, is passed on too and comes back
        // as BadFormat.
        const std::string_view item = text.substr(start, comma == std::string_view::npos ? text.size() - start : comma - start);
        std::int64_t v = 0;
        if (Result read = parseWholeNumber(option, item, min, max, v); !read)
            return Result::failure(read.kind, std::string(option) + " takes whole numbers from " + std::to_string(min) +
                                                   " to " + std::to_string(max) + " separated by commas, not " +
                                                   quoted(text));
        // The range passed in must lie within int, as the value is narrowed here.
        values.push_back(int(v));
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    // Items are gathered aside and appended, so a bad one leaves out untouched and earlier
    // contents stay in front.
    out.insert(out.end(), values.begin(), values.end());
    return Result::success();
}

Result parseSize(std::string_view option, std::string_view text, std::int64_t min, std::int64_t max,
                 unsigned& width, unsigned& height) {
    const std::size_t x = text.find('x');
    if (x == std::string_view::npos)
        return Result::failure(FailureKind::BadFormat, std::string(option) + " takes WIDTHxHEIGHT (" +
                                                           std::to_string(min) + " to " + std::to_string(max) +
                                                           " each), not '" + std::string(text) + "'");
    std::int64_t w = 0, h = 0;
    if (Result read = parseWholeNumber(std::string(option) + " width", text.substr(0, x), min, max, w); !read)
        return read;
    // The split is at the first 'x', so "1280x960x2" leaves "960x2" as the height, which is
    // BadFormat.
    if (Result read = parseWholeNumber(std::string(option) + " height", text.substr(x + 1), min, max, h); !read)
        return read;
    width = static_cast<unsigned>(w), height = static_cast<unsigned>(h);
    return Result::success();
}

}  // namespace qv
