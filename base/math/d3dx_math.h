#pragma once
// The D3DX matrix helpers by the names the device code calls them, over the engine's own
// operations (base/math/matrix_ops.h): angles in radians.
#include "base/math/matrix_ops.h"

namespace qv::gfx {

inline Matrix MatrixLookAtLH(const Vec3& eye, const Vec3& at, const Vec3& up) { return matrixLookAtLH(eye, at, up); }
inline Matrix MatrixPerspectiveFovLH(float fovYRadians, float aspect, float zn, float zf) {
    return matrixPerspectiveFovLH(fovYRadians, aspect, zn, zf);
}
inline Matrix MatrixPerspectiveLH(float width, float height, float zn, float zf) {
    return matrixPerspectiveLH(width, height, zn, zf);
}
inline Matrix MatrixRotationX(float radians) { return matrixRotationXRadians(radians); }
inline Matrix MatrixRotationY(float radians) { return matrixRotationYRadians(radians); }
inline Matrix MatrixRotationZ(float radians) { return matrixRotationZRadians(radians); }
inline Matrix MatrixScaling(float sx, float sy, float sz) { return matrixScaling(sx, sy, sz); }
inline Matrix MatrixTranslation(float x, float y, float z) { return matrixTranslation(x, y, z); }
// a x b: a applied first.
inline Matrix MatrixMultiply(const Matrix& a, const Matrix& b) { return matrixMultiplySummedFromZero(a, b); }
// False (and identity in out) when the matrix is singular.
inline bool MatrixInverse(const Matrix& m, Matrix& out) { return matrixInverse(m, out); }
inline Vec3 Vec3Normalize(const Vec3& v) { return normalizeOrZero(v); }
inline Vec4 Vec4Transform(const Vec4& v, const Matrix& m) { return transformVec4(v, m); }

}  // namespace qv::gfx
