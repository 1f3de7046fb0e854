/*
 * Divides a vector by the square root of its dot product with itself.
 */
#include "base/math/vector_ops.h"

#include <cmath>

namespace qv {

Vec3 normalizeOrZero(const Vec3& v) {
    const float len = std::sqrt(dot(v, v));
    // Also reached when tiny components' squares underflow to 0.
    if (len == 0.0f) return {0, 0, 0};
    return {v.x / len, v.y / len, v.z / len};
}

}  // namespace qv
