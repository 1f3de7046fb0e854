#pragma once
// The one reader of numbers typed on a command line: decimal digits only (no sign unless the range
// allows negatives, no "0x", no exponent, no "inf"), the whole text, and the option's range checked
// while the digits are read, before any conversion can overflow. A refusal names the option, its rule
// and what was given.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

// A whole number from min to max.
bool parseWholeNumber(std::string_view option, std::string_view text, std::int64_t min, std::int64_t max,
                      std::int64_t& out, std::string& error);

// A decimal number ("16.667", "5", "0.5") above `above` (or at least it, when `aboveIsAllowed`) and at most max.
bool parseDecimalNumber(std::string_view option, std::string_view text, double above, bool aboveIsAllowed, double max,
                        double& out, std::string& error);

// Comma-separated whole numbers from min to max ("37,38"); at least one.
bool parseWholeNumberList(std::string_view option, std::string_view text, std::int64_t min, std::int64_t max,
                          std::vector<int>& out, std::string& error);

}  // namespace qv
