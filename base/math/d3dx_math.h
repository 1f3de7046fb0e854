#pragma once
// The D3DX matrix helpers the engine calls, with D3DX's conventions: row vectors,
// left-handed coordinates, depth mapped to [0, 1].
#include "base/math/math_types.h"

namespace qv::gfx {

Matrix MatrixLookAtLH(const Vec3& eye, const Vec3& at, const Vec3& up);
Matrix MatrixPerspectiveFovLH(float fovY, float aspect, float zn, float zf);
Matrix MatrixPerspectiveLH(float width, float height, float zn, float zf);
Matrix MatrixRotationX(float radians);
Matrix MatrixRotationY(float radians);
Matrix MatrixRotationZ(float radians);
Matrix MatrixScaling(float sx, float sy, float sz);
Matrix MatrixTranslation(float x, float y, float z);
// a x b: a applied first.
Matrix MatrixMultiply(const Matrix& a, const Matrix& b);
// False (and identity in out) when the matrix is singular.
bool MatrixInverse(const Matrix& m, Matrix& out);
Vec3 Vec3Normalize(const Vec3& v);
Vec4 Vec4Transform(const Vec4& v, const Matrix& m);

}  // namespace qv::gfx
