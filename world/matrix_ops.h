#pragma once
// The engine's own vector, matrix and quaternion operations. Direct3D conventions: row vectors
// (p' = p x M), translation in the fourth row, A x B applies A first, left-handed coordinates,
// angles in degrees, quaternions (x, y, z, w). Everything returns by value; nothing allocates.
#include "base/math/math_types.h"

namespace qv {

// Degrees to radians with the single-precision constants the content was made with.
constexpr float kTwoPi = 6.2831855f;
constexpr float kOneOver360 = 0.0027777778f;
inline float degreesToRadians(float degrees) { return degrees * kTwoPi * kOneOver360; }

Matrix matrixIdentity();
Matrix matrixMultiply(const Matrix& a, const Matrix& b);
// p x M without the fourth column: nothing is divided by w.
Vec3 transformPoint(const Vec3& p, const Matrix& m);

Matrix matrixTranslation(float tx, float ty, float tz);
Matrix matrixScaling(float sx, float sy, float sz);
Matrix matrixRotationX(float degrees);
Matrix matrixRotationY(float degrees);
Matrix matrixRotationZ(float degrees);

// Scaling x RotationX(ax) x RotationY(ay) x RotationZ(-az) x Translation: the object placement of
// Euler angles. The Z angle turns the other way round from the other two.
Matrix eulerWorldMatrix(const Vec3& translation, float ay, float ax, float az, const Vec3& scale);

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
