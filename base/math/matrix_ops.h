#pragma once
// The vector, matrix and quaternion operations of the engine and its device. Direct3D conventions:
// row vectors (p' = p x M), translation in the fourth row, A x B applies A first, left-handed
// coordinates, depth mapped to [0, 1], quaternions (x, y, z, w). The content gives its angles in
// degrees, the device's helpers take radians: every angle says which. Everything returns by value;
// nothing allocates.
#include "base/math/math_types.h"
#include "base/math/vector_ops.h"

namespace qv {

// Degrees to radians with the single-precision constants the content was made with.
constexpr float kTwoPi = 6.2831855f;
constexpr float kOneOver360 = 0.0027777778f;
inline float degreesToRadians(float degrees) { return degrees * kTwoPi * kOneOver360; }

Matrix matrixIdentity();
// a x b, each entry its four products added in order.
Matrix matrixMultiply(const Matrix& a, const Matrix& b);
// The same products added to a +0 first, as the device's helper sums them: an entry whose four
// products are all -0 comes out +0 (matrixMultiply keeps -0). Every other entry is the same.
Matrix matrixMultiplySummedFromZero(const Matrix& a, const Matrix& b);
// False (and identity in out) when the matrix is singular.
bool matrixInverse(const Matrix& m, Matrix& out);

// p x M without the fourth column: nothing is divided by w.
Vec3 transformPoint(const Vec3& p, const Matrix& m);
// v x M with all four columns.
Vec4 transformVec4(const Vec4& v, const Matrix& m);

Matrix matrixTranslation(float tx, float ty, float tz);
Matrix matrixScaling(float sx, float sy, float sz);
Matrix matrixRotationXRadians(float radians);
Matrix matrixRotationYRadians(float radians);
Matrix matrixRotationZRadians(float radians);
Matrix matrixRotationXDegrees(float degrees);
Matrix matrixRotationYDegrees(float degrees);
Matrix matrixRotationZDegrees(float degrees);

// Scaling x RotationX(x) x RotationY(y) x RotationZ(-z) x Translation: the object placement of
// Euler angles. The Z angle turns the other way round from the other two.
Matrix eulerWorldMatrix(const Vec3& translation, float yDegrees, float xDegrees, float zDegrees, const Vec3& scale);

// The camera at `eye` looking at `at`.
Matrix matrixLookAtLH(const Vec3& eye, const Vec3& at, const Vec3& up);
Matrix matrixPerspectiveFovLH(float fovYRadians, float aspect, float zn, float zf);
Matrix matrixPerspectiveLH(float width, float height, float zn, float zf);

// The rotation of a quaternion as the key data expects it: the transpose of what
// D3DXMatrixRotationQuaternion builds for the same quaternion.
Matrix quaternionToMatrix(const Quat& q);

// Scaling x quaternionToMatrix(q) x Translation; q is used as given (callers normalise it).
Matrix composeScaleRotationTranslation(const Vec3& translation, const Quat& q, const Vec3& scale);

// Unit length; a quaternion shorter than 1e-7 becomes the identity.
Quat quaternionNormalize(const Quat& q);

// Flattens every point onto the plane y = 0 along direction (lx, ly, lz).
Matrix planarShadowMatrix(float lx, float ly, float lz);

}  // namespace qv
