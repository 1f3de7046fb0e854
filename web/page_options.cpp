/*
 * Separates the page's own options from the command line, leaving the others in args in their
 * order. Each page option takes the next argument as its value, and the first bad one stops the
 * scan with a message in error.
 */
#include "web/page_options.h"

#include <algorithm>
#include <charconv>

namespace qv::web {

namespace {

// The whole text must be a number in range: "12x", "+5" and an empty text fail, and out then keeps
// its old value.
bool parseCount(const std::string& text, long low, long high, long& out) {
    long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < low || value > high) return false;
    out = value;
    return true;
}

}  // namespace

PageOptions takePageOptions(std::vector<std::string>& args) {
    PageOptions page;
    std::vector<std::string> rest;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& name = args[i];
        if (name != "--capture" && name != "--passes-per-frame" && name != "--capture-sound") {
            rest.push_back(name);
            continue;
        }
        if (i + 1 >= args.size()) {
            page.error = "option " + name + " needs a value";
            break;
        }
        const std::string& value = args[++i];
        if (name == "--passes-per-frame") {
            long n = 0;
            if (!parseCount(value, 1, 1000, n)) {
                page.error = "option --passes-per-frame takes a count from 1 to 1000, not " + value;
                break;
            }
            page.passesPerFrame = static_cast<int>(n);
            continue;
        }
        if (name == "--capture-sound") {
            if (!parseCount(value, 1, 600, page.captureSoundSeconds)) {
                page.error = "option --capture-sound takes seconds from 1 to 600, not " + value;
                break;
            }
            continue;
        }
        std::size_t start = 0;
        // The <= lets an empty last piece reach parseCount, so "5," and an empty value are refused
        // instead of passing unnoticed.
        while (start <= value.size()) {
            const std::size_t comma = std::min(value.find(',', start), value.size());
            long frame = 0;
            if (!parseCount(value.substr(start, comma - start), 1, 100000000, frame)) {
                page.error = "option --capture takes frame numbers separated by commas, not " + value;
                break;
            }
            page.captureFrames.push_back(frame);
            start = comma + 1;
        }
        // The break above leaves only the inner loop; this one ends the scan.
        if (!page.error.empty()) break;
    }
    // unique() drops only neighbouring duplicates, so the sort must come first: 30,10,30 becomes
    // 10,30.
    std::sort(page.captureFrames.begin(), page.captureFrames.end());
    page.captureFrames.erase(std::unique(page.captureFrames.begin(), page.captureFrames.end()), page.captureFrames.end());
    // After an error, args holds only the ordinary arguments that stood before the bad option, so
    // check error before using them.
    args = std::move(rest);
    return page;
}

}  // namespace qv::web
