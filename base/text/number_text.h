#pragma once
// The one reader of numbers typed on a command line: decimal digits only (no sign unless the range
// allows negatives, no "0x", no exponent, no "inf"), the whole text, and the option's range checked
// while the digits are read, before any conversion can overflow. A refusal names the option, its rule
// and what was given: BadFormat when the text is not a number as written here, TooLarge when it is one
// outside the option's range (or too long to read).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace qv {

// A whole number from min to max.
Result parseWholeNumber(std::string_view option, std::string_view text, std::int64_t min, std::int64_t max,
                        std::int64_t& out);

// A decimal number ("16.667", "5", "0.5") above `above` (or at least it, when `aboveIsAllowed`) and at most max.
Result parseDecimalNumber(std::string_view option, std::string_view text, double above, bool aboveIsAllowed,
                          double max, double& out);

// Comma-separated whole numbers from min to max ("37,38"); at least one. The kind is the first bad item's.
Result parseWholeNumberList(std::string_view option, std::string_view text, std::int64_t min, std::int64_t max,
                            std::vector<int>& out);

// A size written WIDTHxHEIGHT ("1280x960"), each side from min to max.
Result parseSize(std::string_view option, std::string_view text, std::int64_t min, std::int64_t max,
                 unsigned& width, unsigned& height);

}  // namespace qv
