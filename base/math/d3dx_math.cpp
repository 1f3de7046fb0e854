/*
 * Builds and applies Direct3D-style left-handed view, projection and world matrices for row
 * vectors. The functions keep no state and return new values, so they can be called in any order.
 * The builders start from a Matrix that is already identity and set only the entries that differ;
 * the projections clear it first.
 */
#include "base/math/d3dx_math.h"

#include <cmath>

namespace qv::gfx {

namespace {
Vec3 sub(const Vec3& a, const Vec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
// The order matters: swapping a and b flips the sign of the result.
Vec3 cross(const Vec3& a, const Vec3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
float dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
}  // namespace

Vec3 Vec3Normalize(const Vec3& v) {
    const float len = std::sqrt(dot(v, v));
    // A zero vector comes back as zero instead of being divided by its length.
    if (len == 0.0f) return {0, 0, 0};
    return {v.x / len, v.y / len, v.z / len};
}

// The axes go into the columns, so multiplying a row vector by the matrix takes its dot product
// with each axis. If eye equals at, or up is parallel to the view direction, an axis becomes zero
// and the matrix is singular.
Matrix MatrixLookAtLH(const Vec3& eye, const Vec3& at, const Vec3& up) {
    const Vec3 z = Vec3Normalize(sub(at, eye));
    const Vec3 x = Vec3Normalize(cross(up, z));
    // Needs no normalizing: z and x are already unit length and at right angles.
    const Vec3 y = cross(z, x);
    Matrix m;
    m.m[0] = x.x; m.m[1] = y.x; m.m[2] = z.x; m.m[3] = 0;
    m.m[4] = x.y; m.m[5] = y.y; m.m[6] = z.y; m.m[7] = 0;
    m.m[8] = x.z; m.m[9] = y.z; m.m[10] = z.z; m.m[11] = 0;
    // Moves the eye to the origin: with eye (0, 0, -5) looking at (0, 0, 0), m[14] is 5 and the
    // target lands at depth 5.
    m.m[12] = -dot(x, eye); m.m[13] = -dot(y, eye); m.m[14] = -dot(z, eye); m.m[15] = 1;
    return m;
}

// aspect is width over height. It must not be 0, and zn must differ from zf, since both are
// divided by.
Matrix MatrixPerspectiveFovLH(float fovY, float aspect, float zn, float zf) {
    const float yScale = 1.0f / std::tan(fovY / 2);
    const float xScale = yScale / aspect;
    Matrix m;
    // Clears the identity, above all m[15], so that w becomes the view depth alone.
    for (float& v : m.m) v = 0;
    m.m[0] = xScale;
    m.m[5] = yScale;
    // Together with m[14] maps zn to 0 and zf to 1 after the division by w: for 1 and 101, depth
    // 101 gives (102.01 - 1.01) / 101 = 1.
    m.m[10] = zf / (zf - zn);
    m.m[11] = 1;
    m.m[14] = -zn * zf / (zf - zn);
    return m;
}

// width and height are measured on the near plane: a point at x = width / 2 and z = zn gets x = zn
// and w = zn, the right edge.
Matrix MatrixPerspectiveLH(float width, float height, float zn, float zf) {
    Matrix m;
    for (float& v : m.m) v = 0;
    m.m[0] = 2 * zn / width;
    m.m[5] = 2 * zn / height;
    m.m[10] = zf / (zf - zn);
    m.m[11] = 1;
    m.m[14] = zn * zf / (zn - zf);
    return m;
}

Matrix MatrixRotationX(float a) {
    Matrix m;
    const float c = std::cos(a), s = std::sin(a);
    // A positive angle turns +y towards +z.
    m.m[5] = c; m.m[6] = s;
    m.m[9] = -s; m.m[10] = c;
    return m;
}

Matrix MatrixRotationY(float a) {
    Matrix m;
    const float c = std::cos(a), s = std::sin(a);
    // A positive angle turns +z towards +x, which is why the minus sign sits in the first row
    // here.
    m.m[0] = c; m.m[2] = -s;
    m.m[8] = s; m.m[10] = c;
    return m;
}

Matrix MatrixRotationZ(float a) {
    Matrix m;
    const float c = std::cos(a), s = std::sin(a);
    // A positive angle turns +x towards +y.
    m.m[0] = c; m.m[1] = s;
    m.m[4] = -s; m.m[5] = c;
    return m;
}

Matrix MatrixScaling(float sx, float sy, float sz) {
    Matrix m;
    m.m[0] = sx; m.m[5] = sy; m.m[10] = sz;
    return m;
}

Matrix MatrixTranslation(float x, float y, float z) {
    Matrix m;
    m.m[12] = x; m.m[13] = y; m.m[14] = z;
    return m;
}

Matrix MatrixMultiply(const Matrix& a, const Matrix& b) {
    Matrix r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            float s = 0;
            for (int k = 0; k < 4; ++k) s += a.m[i * 4 + k] * b.m[k * 4 + j];
            r.m[i * 4 + j] = s;
        }
    return r;
}

// Divides the transposed cofactors by the determinant. They are gathered in a local array, so src
// and out may be the same matrix.
bool MatrixInverse(const Matrix& src, Matrix& out) {
    const float* m = src.m;
    float inv[16];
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
    // The first row of the source times the first column of the cofactors; a scaling by 2 gives 2
    // * 4 = 8, and 4 / 8 = 0.5 on the diagonal.
    const float det = m[0] * inv[0] + m[1] * inv[4] + m[2] * inv[8] + m[3] * inv[12];
    if (det == 0.0f) {
        out = Matrix{};
        return false;
    }
    for (int i = 0; i < 16; ++i) out.m[i] = inv[i] / det;
    return true;
}

// The result is not divided by w; after a projection the caller has to do that.
Vec4 Vec4Transform(const Vec4& v, const Matrix& m) {
    return {v.x * m.m[0] + v.y * m.m[4] + v.z * m.m[8] + v.w * m.m[12],
            v.x * m.m[1] + v.y * m.m[5] + v.z * m.m[9] + v.w * m.m[13],
            v.x * m.m[2] + v.y * m.m[6] + v.z * m.m[10] + v.w * m.m[14],
            v.x * m.m[3] + v.y * m.m[7] + v.z * m.m[11] + v.w * m.m[15]};
}

}  // namespace qv::gfx
