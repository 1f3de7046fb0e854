/*
 * Holds the engine's matrix and quaternion arithmetic, with points as row vectors, so in a product
 * the left matrix acts first. Simple builders change a few entries of an identity matrix, and the
 * world matrix is chained from them by matrixMultiply. The degree versions convert and pass on to
 * the radian ones. Nothing is kept between calls.
 */
#include "base/math/matrix_ops.h"

#include <cmath>

namespace qv {

Matrix matrixIdentity() { return Matrix{}; }

namespace {
// Row i of a times column j of b, the four products added to `start` one after another. Adding to
// -0 changes nothing, so from -0 the entry is the products' own sum.
inline Matrix productFrom(float start, const Matrix& a, const Matrix& b) {
    // The result is built apart from the inputs, so a caller may assign it back to one of them.
    Matrix r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            float s = start;
            for (int k = 0; k < 4; ++k) s += a.m[i * 4 + k] * b.m[k * 4 + j];
            r.m[i * 4 + j] = s;
        }
    return r;
}
}  // namespace

// The two products differ in the sign of zero: four products of -0 add up to -0 here, but to +0
// when summed from zero.
Matrix matrixMultiply(const Matrix& a, const Matrix& b) { return productFrom(-0.0f, a, b); }

Matrix matrixMultiplySummedFromZero(const Matrix& a, const Matrix& b) { return productFrom(0.0f, a, b); }

// Takes w as 1 and ignores the fourth column, so it suits world and view matrices; a projection
// needs transformVec4 and a division by w.
Vec3 transformPoint(const Vec3& p, const Matrix& m) {
    return Vec3{p.x * m.m[0] + p.y * m.m[4] + p.z * m.m[8] + m.m[12],
                p.x * m.m[1] + p.y * m.m[5] + p.z * m.m[9] + m.m[13],
                p.x * m.m[2] + p.y * m.m[6] + p.z * m.m[10] + m.m[14]};
}

// Works by cofactors over the determinant. src and out may be the same matrix, because out is
// written only after the last read of src.
bool matrixInverse(const Matrix& src, Matrix& out) {
    const float* m = src.m;
    float inv[16];
    // The cofactors are stored already transposed, which is why the entries are filled column by
    // column: 0, 4, 8, 12.
    inv[0] = m[5] * m[10] * m[15] - m[5] * m[11] * m[14] - m[9] * m[6] * m[15] + m[9] * m[7] * m[14] + m[13] * m[6] * m[11] - m[13] * m[7] * m[10];
    inv[4] = -m[4] * m[10] * m[15] + m[4] * m[11] * m[14] + m[8] * m[6] * m[15] - m[8] * m[7] * m[14] - m[12] * m[6] * m[11] + m[12] * m[7] * m[10];
    inv[8] = m[4] * m[9] * m[15] - m[4] * m[11] * m[13] - m[8] * m[5] * m[15] + m[8] * m[7] * m[13] + m[12] * m[5] * m[11] - m[12] * m[7] * m[9];
    inv[12] = -m[4] * m[9] * m[14] + m[4] * m[10] * m[13] + m[8] * m[5] * m[14] - m[8] * m[6] * m[13] - m[12] * m[5] * m[10] + m[12] * m[6] * m[9];
    inv[1] = -m[1] * m[10] * m[15] + m[1] * m[11] * m[14] + m[9] * m[2] * m[15] - m[9] * m[3] * m[14] - m[13] * m[2] * m[11] + m[13] * m[3] * m[10];
    inv[5] = m[0] * m[10] * m[15] - m[0] * m[11] * m[14] - m[8] * m[2] * m[15] + m[8] * m[3] * m[14] + m[12] * m[2] * m[11] - m[12] * m[3] * m[10];
    inv[9] = -m[0] * m[9] * m[15] + m[0] * m[11] * m[13] + m[8] * m[1] * m[15] - m[8] * m[3] * m[13] - m[12] * m[1] * m[11] + m[12] * m[3] * m[9];
    inv[13] = m[0] * m[9] * m[14] - m[0] * m[10] * m[13] - m[8] * m[1] * m[14] + m[8] * m[2] * m[13] + m[12] * m[1] * m[10] - m[12] * m[2] * m[9];
    inv[2] = m[1] * m[6] * m[15] - m[1] * m[7] * m[14] - m[5] * m[2] * m[15] + m[5] * m[3] * m[14] + m[13] * m[2] * m[7] - m[13] * m[3] * m[6];
    inv[6] = -m[0] * m[6] * m[15] + m[0] * m[7] * m[14] + m[4] * m[2] * m[15] - m[4] * m[3] * m[14] - m[12] * m[2] * m[7] + m[12] * m[3] * m[6];
    inv[10] = m[0] * m[5] * m[15] - m[0] * m[7] * m[13] - m[4] * m[1] * m[15] + m[4] * m[3] * m[13] + m[12] * m[1] * m[7] - m[12] * m[3] * m[5];
    inv[14] = -m[0] * m[5] * m[14] + m[0] * m[6] * m[13] + m[4] * m[1] * m[14] - m[4] * m[2] * m[13] - m[12] * m[1] * m[6] + m[12] * m[2] * m[5];
    inv[3] = -m[1] * m[6] * m[11] + m[1] * m[7] * m[10] + m[5] * m[2] * m[11] - m[5] * m[3] * m[10] - m[9] * m[2] * m[7] + m[9] * m[3] * m[6];
    inv[7] = m[0] * m[6] * m[11] - m[0] * m[7] * m[10] - m[4] * m[2] * m[11] + m[4] * m[3] * m[10] + m[8] * m[2] * m[7] - m[8] * m[3] * m[6];
    inv[11] = -m[0] * m[5] * m[11] + m[0] * m[7] * m[9] + m[4] * m[1] * m[11] - m[4] * m[3] * m[9] - m[8] * m[1] * m[7] + m[8] * m[3] * m[5];
    inv[15] = m[0] * m[5] * m[10] - m[0] * m[6] * m[9] - m[4] * m[1] * m[10] + m[4] * m[2] * m[9] + m[8] * m[1] * m[6] - m[8] * m[2] * m[5];
    const float det = m[0] * inv[0] + m[1] * inv[4] + m[2] * inv[8] + m[3] * inv[12];
    // Only an exact zero counts as singular. A tiny determinant passes and gives very large
    // entries.
    if (det == 0.0f) {
        out = Matrix{};
        return false;
    }
    for (int i = 0; i < 16; ++i) out.m[i] = inv[i] / det;
    return true;
}

// All four columns are used and w is left undivided. With w = 0 the fourth row drops out, so a
// direction is not translated.
Vec4 transformVec4(const Vec4& v, const Matrix& m) {
    return {v.x * m.m[0] + v.y * m.m[4] + v.z * m.m[8] + v.w * m.m[12],
            v.x * m.m[1] + v.y * m.m[5] + v.z * m.m[9] + v.w * m.m[13],
            v.x * m.m[2] + v.y * m.m[6] + v.z * m.m[10] + v.w * m.m[14],
            v.x * m.m[3] + v.y * m.m[7] + v.z * m.m[11] + v.w * m.m[15]};
}

// The offsets sit in the fourth row, where a row vector's w of 1 picks them up.
Matrix matrixTranslation(float tx, float ty, float tz) {
    Matrix r;
    r.m[12] = tx;
    r.m[13] = ty;
    r.m[14] = tz;
    return r;
}

Matrix matrixScaling(float sx, float sy, float sz) {
    Matrix r;
    r.m[0] = sx;
    r.m[5] = sy;
    r.m[10] = sz;
    return r;
}

// For 90 degrees the second row becomes (0, 0, 1), so +y goes to +z.
Matrix matrixRotationXRadians(float radians) {
    const float c = std::cos(radians), s = std::sin(radians);
    Matrix r;
    r.m[5] = c;
    r.m[6] = s;
    r.m[9] = -s;
    r.m[10] = c;
    return r;
}

Matrix matrixRotationYRadians(float radians) {
    const float c = std::cos(radians), s = std::sin(radians);
    Matrix r;
    r.m[0] = c;
    // The signs are the reverse of those in the X and Z rotations: at 90 degrees +x goes to -z and
    // +z to +x.
    r.m[2] = -s;
    r.m[8] = s;
    r.m[10] = c;
    return r;
}

Matrix matrixRotationZRadians(float radians) {
    const float c = std::cos(radians), s = std::sin(radians);
    Matrix r;
    r.m[0] = c;
    r.m[1] = s;
    r.m[4] = -s;
    r.m[5] = c;
    return r;
}

Matrix matrixRotationXDegrees(float degrees) { return matrixRotationXRadians(degreesToRadians(degrees)); }
Matrix matrixRotationYDegrees(float degrees) { return matrixRotationYRadians(degreesToRadians(degrees)); }
Matrix matrixRotationZDegrees(float degrees) { return matrixRotationZRadians(degreesToRadians(degrees)); }

// The angles are passed as y, x, z but applied as x, y, z, after the scale and before the
// translation. Scaling and turning therefore happen about the object's own origin. Changing the
// order of the products changes the result.
Matrix eulerWorldMatrix(const Vec3& translation, float yDegrees, float xDegrees, float zDegrees, const Vec3& scale) {
    Matrix m = matrixScaling(scale.x, scale.y, scale.z);
    m = matrixMultiply(m, matrixRotationXDegrees(xDegrees));
    m = matrixMultiply(m, matrixRotationYDegrees(yDegrees));
    // The z angle is negated: 90 turns +x to -y, the opposite of matrixRotationZDegrees(90).
    m = matrixMultiply(m, matrixRotationZDegrees(-zDegrees));
    return matrixMultiply(m, matrixTranslation(translation.x, translation.y, translation.z));
}

Matrix matrixLookAtLH(const Vec3& eye, const Vec3& at, const Vec3& up) {
    const Vec3 z = normalizeOrZero(subtract(at, eye));
    // If up is parallel to the view direction, or eye equals at, the cross product is zero,
    // normalizeOrZero passes the zero on, and the matrix cannot be inverted.
    const Vec3 x = normalizeOrZero(cross(up, z));
    const Vec3 y = cross(z, x);
    Matrix m;
    m.m[0] = x.x; m.m[1] = y.x; m.m[2] = z.x; m.m[3] = 0;
    m.m[4] = x.y; m.m[5] = y.y; m.m[6] = z.y; m.m[7] = 0;
    m.m[8] = x.z; m.m[9] = y.z; m.m[10] = z.z; m.m[11] = 0;
    // The eye's position along each axis, negated, so that the eye itself is moved to the origin.
    m.m[12] = -dot(x, eye); m.m[13] = -dot(y, eye); m.m[14] = -dot(z, eye); m.m[15] = 1;
    return m;
}

Matrix matrixPerspectiveFovLH(float fovYRadians, float aspect, float zn, float zf) {
    // For a vertical angle of 90 degrees yScale is 1 / tan(45 degrees) = 1; with an aspect of 2,
    // xScale is 0.5.
    const float yScale = 1.0f / std::tan(fovYRadians / 2);
    const float xScale = yScale / aspect;
    Matrix m;
    // A new Matrix is identity, and a 1 left in m[15] would be added to w.
    for (float& v : m.m) v = 0;
    m.m[0] = xScale;
    m.m[5] = yScale;
    m.m[10] = zf / (zf - zn);
    // Copies the view depth into w, so the later division by w shrinks distant things.
    m.m[11] = 1;
    m.m[14] = -zn * zf / (zf - zn);
    return m;
}

Matrix matrixPerspectiveLH(float width, float height, float zn, float zf) {
    Matrix m;
    for (float& v : m.m) v = 0;
    m.m[0] = 2 * zn / width;
    m.m[5] = 2 * zn / height;
    m.m[10] = zf / (zf - zn);
    m.m[11] = 1;
    // The same value as in the field-of-view version, with the sign moved into the divisor: zn = 1
    // and zf = 2 give 2 / -1 = -2 in both. zn must differ from zf.
    m.m[14] = zn * zf / (zn - zf);
    return m;
}

// Expects a unit quaternion; other lengths distort the rotation. The signs run opposite to the
// rotation builders above: (0, 0, 0.7071, 0.7071) gives m[1] = -1 and turns +x to -y, as
// matrixRotationZDegrees(-90) does. An all-zero quaternion gives identity.
Matrix quaternionToMatrix(const Quat& q) {
    const float x = q.x, y = q.y, z = q.z, w = q.w;
    Matrix r;
    r.m[0] = 1 - 2 * (y * y + z * z);
    r.m[1] = 2 * (x * y - w * z);
    r.m[2] = 2 * (x * z + w * y);
    r.m[4] = 2 * (x * y + w * z);
    r.m[5] = 1 - 2 * (x * x + z * z);
    r.m[6] = 2 * (y * z - w * x);
    r.m[8] = 2 * (x * z - w * y);
    r.m[9] = 2 * (y * z + w * x);
    r.m[10] = 1 - 2 * (x * x + y * y);
    return r;
}

Matrix composeScaleRotationTranslation(const Vec3& translation, const Quat& q, const Vec3& scale) {
    // Scaling x Rotation scales the rotation's rows; the translation only fills the fourth row.
    Matrix r = quaternionToMatrix(q);
    // A scale of (2, 1, 1) doubles the first row only, which stretches along the object's own x
    // axis before it is turned. Scaling columns would stretch along the world axes instead.
    const float s[3] = {scale.x, scale.y, scale.z};
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) r.m[row * 4 + col] *= s[row];
    r.m[12] = translation.x;
    r.m[13] = translation.y;
    r.m[14] = translation.z;
    return r;
}

Quat quaternionNormalize(const Quat& q) {
    const float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    // Too short to give a direction, so the result is no rotation, and the division below is
    // avoided.
    if (std::fabs(length) < 1e-7f) return Quat{0, 0, 0, 1};
    const float inv = 1.0f / length;
    return Quat{q.x * inv, q.y * inv, q.z * inv, q.w * inv};
}

// Flattens points onto the plane y = 0 along the direction (lx, ly, lz). ly must not be 0, as a
// direction parallel to the plane does not meet it.
Matrix planarShadowMatrix(float lx, float ly, float lz) {
    Matrix r;
    // Each unit of height shifts the point sideways: with direction (1, -2, 0) the entry is 0.5,
    // so a point at height 4 moves 2 along x.
    r.m[4] = -lx / ly;
    r.m[5] = 0;
    r.m[6] = -lz / ly;
    return r;
}

}  // namespace qv
