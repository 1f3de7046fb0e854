#pragma once
// The placement of a 2D layer or bone: Scale(sx, sy, sz) x RotationZ(degrees) x Translation(x, y, 0).
// Written out, it holds the values eulerWorldMatrix((x, y, 0), 0, 0, -degrees, (sx, sy, sz)) gives for
// finite inputs (its other products only multiply by 1 and add 0), with one sine and cosine instead of
// three and no matrix products.
#include <cmath>

#include "base/math/matrix_ops.h"

namespace qv {

inline Matrix planarMatrix(float x, float y, float degrees, float sx, float sy, float sz) {
    const float t = degreesToRadians(degrees);
    const float c = std::cos(t), s = std::sin(t);
    Matrix m;
    m.m[0] = sx * c, m.m[1] = sx * s, m.m[2] = 0, m.m[3] = 0;
    m.m[4] = sy * -s, m.m[5] = sy * c, m.m[6] = 0, m.m[7] = 0;
    m.m[8] = 0, m.m[9] = 0, m.m[10] = sz, m.m[11] = 0;
    m.m[12] = x, m.m[13] = y, m.m[14] = 0, m.m[15] = 1;
    return m;
}

}  // namespace qv
