#pragma once
// The one float-to-int conversion: truncation toward zero, as the original's compiled casts did.
#include <cstdint>
#include <limits>

namespace qv {

// A value outside the int32 range, or NaN, gives INT32_MIN: the "integer indefinite" of the x86
// conversion the original ran on. Table checks refuse it; colour channels masked to 8 bits read it as
// 0; no caller meets undefined behaviour.
inline std::int32_t truncateToInt(float value) {
    if (!(value > -2147483904.0f && value < 2147483648.0f)) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value);
}

}  // namespace qv
