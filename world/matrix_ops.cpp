/*
 * Builds 4x4 transforms, chains them and applies them to points. Each builder starts from a
 * default Matrix, which is the identity, and writes just the elements that differ, so a changed
 * default would break them all. Placements from Euler angles are chained by matrixMultiply, while
 * those from quaternions are filled in directly.
 */
#include "world/matrix_ops.h"

#include <cmath>

namespace qv {

Matrix matrixIdentity() { return Matrix{}; }

Matrix matrixMultiply(const Matrix& a, const Matrix& b) {
    Matrix r;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            r.m[i * 4 + j] = a.m[i * 4 + 0] * b.m[0 * 4 + j] + a.m[i * 4 + 1] * b.m[1 * 4 + j] +
                             a.m[i * 4 + 2] * b.m[2 * 4 + j] + a.m[i * 4 + 3] * b.m[3 * 4 + j];
        }
    }
    return r;
}

Vec3 transformPoint(const Vec3& p, const Matrix& m) {
    // The point counts as having w = 1, so the fourth row is added in full.
    return Vec3{p.x * m.m[0] + p.y * m.m[4] + p.z * m.m[8] + m.m[12],
                p.x * m.m[1] + p.y * m.m[5] + p.z * m.m[9] + m.m[13],
                p.x * m.m[2] + p.y * m.m[6] + p.z * m.m[10] + m.m[14]};
}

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

Matrix matrixRotationX(float degrees) {
    const float t = degreesToRadians(degrees);
    const float c = std::cos(t), s = std::sin(t);
    Matrix r;
    r.m[5] = c;
    r.m[6] = s;
    r.m[9] = -s;
    r.m[10] = c;
    return r;
}

Matrix matrixRotationY(float degrees) {
    const float t = degreesToRadians(degrees);
    const float c = std::cos(t), s = std::sin(t);
    Matrix r;
    r.m[0] = c;
    r.m[2] = -s;
    r.m[8] = s;
    r.m[10] = c;
    return r;
}

Matrix matrixRotationZ(float degrees) {
    const float t = degreesToRadians(degrees);
    const float c = std::cos(t), s = std::sin(t);
    Matrix r;
    // At 90 degrees the first row becomes (0, 1, 0), so the point (1, 0, 0) goes to (0, 1, 0).
    r.m[0] = c;
    r.m[1] = s;
    r.m[4] = -s;
    r.m[5] = c;
    return r;
}

Matrix eulerWorldMatrix(const Vec3& translation, float ay, float ax, float az, const Vec3& scale) {
    // Scaling comes first so that it acts along the object's own axes, and translation last so
    // that the position is neither turned nor scaled.
    Matrix m = matrixScaling(scale.x, scale.y, scale.z);
    m = matrixMultiply(m, matrixRotationX(ax));
    m = matrixMultiply(m, matrixRotationY(ay));
    m = matrixMultiply(m, matrixRotationZ(-az));
    return matrixMultiply(m, matrixTranslation(translation.x, translation.y, translation.z));
}

Matrix quaternionToMatrix(const Quat& q) {
    const float x = q.x, y = q.y, z = q.z, w = q.w;
    Matrix r;
    r.m[0] = 1 - 2 * (y * y + z * z);
    // With q = (0, 0, 0.7071, 0.7071) this is -1 and m[4] is 1, so (1, 0, 0) goes to (0, -1, 0),
    // the opposite way to matrixRotationZ(90).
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
    // Tested before the division, which a zero length would turn into infinities or NaN.
    if (std::fabs(length) < 1e-7f) return Quat{0, 0, 0, 1};
    const float inv = 1.0f / length;
    return Quat{q.x * inv, q.y * inv, q.z * inv, q.w * inv};
}

Matrix planarShadowMatrix(float lx, float ly, float lz) {
    Matrix r;
    // A point slides along the direction until its y is 0. With direction (1, -2, 0) this is 0.5,
    // so (0, 4, 0) lands on (2, 0, 0). ly must not be 0.
    r.m[4] = -lx / ly;
    r.m[5] = 0;
    r.m[6] = -lz / ly;
    return r;
}

}  // namespace qv
