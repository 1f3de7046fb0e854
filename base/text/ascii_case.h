#pragma once
#include <string_view>

namespace qv {

// True when both texts are equal ignoring ASCII letter case.
bool equalsIgnoringCase(std::string_view a, std::string_view b);

}  // namespace qv
