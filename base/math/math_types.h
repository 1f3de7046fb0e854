#pragma once
// The shared value types of the engine and the device it speaks to: Direct3D conventions throughout.
// Matrices are 16 floats row by row, points are row vectors (p' = p x M) with the
// translation in the fourth row; quaternions are (x, y, z, w).

namespace qv {

struct Vec2 {
    float x = 0, y = 0;
};

struct Vec3 {
    float x = 0, y = 0, z = 0;
};

struct Vec4 {
    float x = 0, y = 0, z = 0, w = 0;
};

struct Quat {
    float x = 0, y = 0, z = 0, w = 1;
};

struct Matrix {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    float& at(int row, int col) { return m[row * 4 + col]; }
    float at(int row, int col) const { return m[row * 4 + col]; }
    static Matrix identity() { return Matrix{}; }
};

}  // namespace qv
