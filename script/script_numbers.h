#pragma once
// Script operands are reals; integer operands are truncated toward zero.
#include <cmath>
#include <cstdint>
#include <limits>

namespace qv {

// A real outside the int32 range (or NaN) gives INT32_MIN, as the x86 conversion the original ran on
// did; every table check then refuses it.
inline std::int32_t truncateToInt(float value) {
    if (!(value > -2147483904.0f && value < 2147483648.0f)) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value);
}

}  // namespace qv
