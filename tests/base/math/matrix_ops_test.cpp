/*
 * Pushes known points and keys through the matrix, quaternion and spline functions and compares
 * the results with values worked out by hand. Points are row vectors, so in a product the left
 * matrix acts first and the translation sits in the last row; the expected numbers throughout rest
 * on that. Most checks allow a small tolerance, but where the exact bits matter, as in the sign of
 * zero or the degree constants, they compare exactly. The parameterised suites keep their cases in
 * tables, so a new case is a new row.
 */
#include "base/math/matrix_ops.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>

#include "world/catmull_rom.h"

namespace qv {
namespace {

// Wide enough for the rounding of sines, cosines and a few products near 1. The results compared
// with it stay small, the largest being 13.
constexpr float kTol = 1e-5f;

void expectPoint(const Vec3& p, float x, float y, float z) {
    EXPECT_NEAR(p.x, x, kTol);
    EXPECT_NEAR(p.y, y, kTol);
    EXPECT_NEAR(p.z, z, kTol);
}

TEST(MatrixOps, ProductAppliesLeftOperandFirst) {
    const Matrix t = matrixTranslation(1, 0, 0);
    const Matrix s = matrixScaling(2, 2, 2);
    // translate then scale: (1 + 1) * 2; scale then translate: 1 * 2 + 1
    expectPoint(transformPoint({1, 0, 0}, matrixMultiply(t, s)), 4, 0, 0);
    expectPoint(transformPoint({1, 0, 0}, matrixMultiply(s, t)), 3, 0, 0);
}

// The two products add the same four products in the same order; they part only over an entry whose
// products are all -0, which the device's helper (summing from +0) makes +0.
TEST(MatrixOps, ProductsDifferOnlyInTheSignOfAZeroSumOfNegativeZeros) {
    // A default Matrix is the identity, so the rows and columns not written below keep their ones
    // and zeros.
    Matrix a;
    for (int k = 0; k < 4; ++k) a.m[k] = 1;          // row 0: four ones
    for (int k = 0; k < 4; ++k) a.m[4 + k] = 0.5f;   // row 1: four halves
    Matrix b;
    // Entries are stored row by row, so index k * 4 walks down column 0, and m[1], m[5], m[9] and
    // m[13] below walk down column 1.
    for (int k = 0; k < 4; ++k) b.m[k * 4] = -0.0f;  // column 0: four negative zeros
    b.m[1] = 3, b.m[5] = -2, b.m[9] = 1e-3f, b.m[13] = 7;
    const Matrix own = matrixMultiply(a, b), summedFromZero = matrixMultiplySummedFromZero(a, b);
    // Column 0: every row's products are -0 (rows 2 and 3 are the identity's, 0 and 1 times -0).
    for (int row = 0; row < 4; ++row) {
        // The sign bit is tested because -0 == +0 is true: an ordinary comparison would pass for
        // both products.
        EXPECT_TRUE(std::signbit(own.at(row, 0))) << "row " << row;
        EXPECT_FALSE(std::signbit(summedFromZero.at(row, 0))) << "row " << row;
    }
    // Every other entry is the same bits, added left to right: ((3 - 2) + 0.001) + 7.
    EXPECT_EQ(own.at(0, 1), ((3.0f + -2.0f) + 1e-3f) + 7.0f);
    for (int i = 0; i < 16; ++i) {
        if (i % 4 == 0) continue;
        // Compared as bits for the same reason: equality of floats would hide a zero of the other
        // sign.
        EXPECT_EQ(std::bit_cast<std::uint32_t>(own.m[i]), std::bit_cast<std::uint32_t>(summedFromZero.m[i])) << "entry " << i;
    }
}

TEST(MatrixOps, TransformPointIgnoresFourthColumn) {
    Matrix m = matrixTranslation(1, 2, 3);
    // Entry 3 is row 0, column 3. For the point (1,1,1) the fourth component would be 1 * 5 + 4 =
    // 9; a division by it would shrink the result, which must stay the plain sum (2,3,4).
    m.m[3] = 5;
    m.m[15] = 4;  // no division by w
    expectPoint(transformPoint({1, 1, 1}, m), 2, 3, 4);
}

// The function under test is stored as a pointer, so one test body serves the three axes. The name
// becomes the end of the test's name and must be unique in the table.
struct RotationCase {
    const char* name;
    Matrix (*rotate)(float);
    float degrees;
    Vec3 in, out;
};

class Rotations : public ::testing::TestWithParam<RotationCase> {};

TEST_P(Rotations, TurnLeftHanded) {
    const RotationCase& c = GetParam();
    const Vec3 p = transformPoint(c.in, c.rotate(c.degrees));
    expectPoint(p, c.out.x, c.out.y, c.out.z);
}

INSTANTIATE_TEST_SUITE_P(Cases, Rotations,
                         ::testing::Values(RotationCase{"x90", matrixRotationXDegrees, 90, {0, 1, 0}, {0, 0, 1}},
                                           RotationCase{"y90", matrixRotationYDegrees, 90, {0, 0, 1}, {1, 0, 0}},
                                           RotationCase{"z90", matrixRotationZDegrees, 90, {1, 0, 0}, {0, 1, 0}},
                                           RotationCase{"z180", matrixRotationZDegrees, 180, {1, 0, 0}, {-1, 0, 0}},
                                           RotationCase{"ym45", matrixRotationYDegrees, -45, {1, 0, 0},
                                                        {0.70710678f, 0, 0.70710678f}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MatrixOps, DegreesUseTheSinglePrecisionConstants) {
    // Exact on purpose: the product must be formed in float with these two constants, left to
    // right. 90 gives about 565.487 and then about 1.5708. Another grouping or a detour through
    // double could change the last bit.
    EXPECT_EQ(degreesToRadians(90), 90.0f * 6.2831855f * 0.0027777778f);
    EXPECT_NEAR(degreesToRadians(180), 3.14159265f, 1e-6f);
}

// The angles are in degrees and stand in the order Y, X, Z, as eulerWorldMatrix takes them; the
// turns themselves are applied X first.
struct EulerCase {
    Vec3 translation;
    float ay, ax, az;
    Vec3 scale;
    Vec3 in, out;
};

class EulerWorld : public ::testing::TestWithParam<EulerCase> {};

// The last case runs through each step: (0,1,0) is scaled by (2,3,4) to (0,3,0), turned about X to
// (0,0,3), about Y to (3,0,0), and moved by 10 to (13,0,0). Scaling after the turns would use the
// 2 and give 12.
TEST_P(EulerWorld, ScalesTurnsXThenYThenNegatedZAndMoves) {
    const EulerCase& c = GetParam();
    expectPoint(transformPoint(c.in, eulerWorldMatrix(c.translation, c.ay, c.ax, c.az, c.scale)), c.out.x, c.out.y,
                c.out.z);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EulerWorld,
    ::testing::Values(
        EulerCase{{0, 0, 0}, 90, 0, 0, {1, 1, 1}, {0, 0, 1}, {1, 0, 0}},
        // the Z angle is negated: +90 turns x to -y
        EulerCase{{0, 0, 0}, 0, 0, 90, {1, 1, 1}, {1, 0, 0}, {0, -1, 0}},
        // X before Y: (0,1,0) -> X -> (0,0,1) -> Y -> (1,0,0); the other order would give (0,0,1)
        EulerCase{{0, 0, 0}, 90, 90, 0, {1, 1, 1}, {0, 1, 0}, {1, 0, 0}},
        // Y before Z: (0,0,1) -> Y -> (1,0,0) -> Z(-90) -> (0,-1,0)
        EulerCase{{0, 0, 0}, 90, 0, 90, {1, 1, 1}, {0, 0, 1}, {0, -1, 0}},
        // scale first, translation last
        EulerCase{{10, 0, 0}, 90, 90, 0, {2, 3, 4}, {0, 1, 0}, {13, 0, 0}}));

TEST(Quaternion, QuarterTurnAboutZ) {
    // The parts are x, y, z, w: the sine and cosine of half the angle, so 0.7071068 twice is a
    // turn of 90 degrees.
    const Matrix m = quaternionToMatrix({0, 0, 0.7071068f, 0.7071068f});
    // Row 0 is where the x axis goes, so -1 in column 1 sends x to -y.
    EXPECT_NEAR(m.at(0, 1), -1, kTol);
    EXPECT_NEAR(m.at(1, 0), 1, kTol);
    EXPECT_NEAR(m.at(0, 0), 0, kTol);
    EXPECT_NEAR(m.at(2, 2), 1, kTol);
    EXPECT_EQ(m.at(3, 3), 1);
    EXPECT_EQ(m.at(3, 0), 0);
    expectPoint(transformPoint({1, 0, 0}, m), 0, -1, 0);
    // the opposite sense of the Euler Z turn of the same angle
    expectPoint(transformPoint({1, 0, 0}, matrixRotationZDegrees(90)), 0, 1, 0);
}

// Both results are the opposite of the x90 and y90 rows of the rotation table, so quaternions and
// Euler matrices must not be exchanged without reversing the angle.
TEST(Quaternion, QuarterTurnAboutXAndY) {
    const float h = 0.7071068f;
    expectPoint(transformPoint({0, 1, 0}, quaternionToMatrix({h, 0, 0, h})), 0, 0, -1);
    expectPoint(transformPoint({0, 0, 1}, quaternionToMatrix({0, h, 0, h})), -1, 0, 0);
}

TEST(Quaternion, ComposeScalesThenTurnsThenMoves) {
    const Matrix m = composeScaleRotationTranslation({5, 0, 0}, {0, 0, 0.7071068f, 0.7071068f}, {2, 1, 1});
    // (1,0,0) -> scaled (2,0,0) -> turned (0,-2,0) -> moved (5,-2,0)
    expectPoint(transformPoint({1, 0, 0}, m), 5, -2, 0);
    // (0,1,0) keeps its length, turns to (1,0,0) and moves to (6,0,0). The factor 2 does not reach
    // it because scaling comes before the turn.
    expectPoint(transformPoint({0, 1, 0}, m), 6, 0, 0);
}

struct NormalizeCase {
    Quat in, out;
};

class Normalize : public ::testing::TestWithParam<NormalizeCase> {};

// A length of zero, or one as tiny as 1e-8, gives the identity instead of a division by nearly
// nothing. Otherwise each part is divided by the length: (0,3,0,4) has length 5 and becomes
// (0,0.6,0,0.8).
TEST_P(Normalize, UnitLengthOrIdentity) {
    const NormalizeCase& c = GetParam();
    const Quat q = quaternionNormalize(c.in);
    EXPECT_NEAR(q.x, c.out.x, 1e-6f);
    EXPECT_NEAR(q.y, c.out.y, 1e-6f);
    EXPECT_NEAR(q.z, c.out.z, 1e-6f);
    EXPECT_NEAR(q.w, c.out.w, 1e-6f);
}

INSTANTIATE_TEST_SUITE_P(Cases, Normalize,
                         ::testing::Values(NormalizeCase{{0, 0, 0, 0}, {0, 0, 0, 1}},
                                           NormalizeCase{{1e-8f, 0, 0, 0}, {0, 0, 0, 1}},
                                           NormalizeCase{{0, 0, 0, 2}, {0, 0, 0, 1}},
                                           NormalizeCase{{0, 3, 0, 4}, {0, 0.6f, 0, 0.8f}},
                                           NormalizeCase{{0, 0, 0.3535534f, 0.8535534f},
                                                         {0, 0, 0.3826834f, 0.9238795f}}));

TEST(PlanarShadow, FlattensAlongTheDirection) {
    const Matrix m = planarShadowMatrix(1, -1, 0.5f);
    // from (0,2,0) along (1,-1,0.5) two units reach y = 0 at (2,0,1)
    expectPoint(transformPoint({0, 2, 0}, m), 2, 0, 1);
    // A point already on the plane y = 0 has no height to travel, so it must stay where it is.
    expectPoint(transformPoint({3, 0, -1}, m), 3, 0, -1);
}

// Four neighbouring keys, of which the curve joins p1 to p2; t runs from 0 at p1 to 1 at p2.
struct SplineCase {
    float p0, p1, p2, p3, t, value;
};

class CatmullRom : public ::testing::TestWithParam<SplineCase> {};

// The outer keys only set the tangents, (p2 - p0) / 2 and (p3 - p1) / 2. So 9 and -7 do not
// disturb the ends, where the value is exactly the key's. With flat tangents, t = 0.25 gives 3 *
// 0.0625 - 2 * 0.015625 = 0.15625.
TEST_P(CatmullRom, PassesThroughKeysWithCatmullRomTangents) {
    const SplineCase& c = GetParam();
    EXPECT_NEAR(catmullRom(c.p0, c.p1, c.p2, c.p3, c.t), c.value, 1e-6f);
}

INSTANTIATE_TEST_SUITE_P(Cases, CatmullRom,
                         ::testing::Values(SplineCase{9, 1, 5, -7, 0, 1}, SplineCase{9, 1, 5, -7, 1, 5},
                                           // evenly spaced points: a straight line
                                           SplineCase{0, 1, 2, 3, 0.25f, 1.25f},
                                           // flat tangents at both ends (p0 = p2, p1 = p3): smoothstep
                                           SplineCase{1, 0, 1, 0, 0.5f, 0.5f}, SplineCase{1, 0, 1, 0, 0.25f, 0.15625f},
                                           // tangents 0.5 at both ends: 0.5 * 0.140625 + 0.15625 - 0.5 * 0.046875
                                           SplineCase{0, 0, 1, 1, 0.25f, 0.203125f}));

// The keys form a ring: of three keys, the last has key 0 as next and key 1 after it. A single key
// is its own neighbour on every side, so no index leaves the range.
TEST(KeyNeighbours, WrapAtBothEnds) {
    KeyNeighbours a = keyNeighbours(0, 3);
    EXPECT_EQ(a.previous, 2);
    EXPECT_EQ(a.next, 1);
    EXPECT_EQ(a.afterNext, 2);
    KeyNeighbours b = keyNeighbours(2, 3);
    EXPECT_EQ(b.previous, 1);
    EXPECT_EQ(b.next, 0);
    EXPECT_EQ(b.afterNext, 1);
    KeyNeighbours c = keyNeighbours(0, 1);
    EXPECT_EQ(c.previous, 0);
    EXPECT_EQ(c.next, 0);
    EXPECT_EQ(c.afterNext, 0);
}

}  // namespace
}  // namespace qv
