#pragma once
// The bone matrix working set of motion evaluation, one per model slot.
#include <array>

#include "core/math_types.h"

namespace qv {

constexpr int kMaxBones = 128;

struct PoseWorkingSet {
    // Rest-pose matrix of every bone (built from the bone rest records).
    std::array<Matrix, kMaxBones> bindMatrices{};
    // Inverse of each bind matrix.
    std::array<Matrix, kMaxBones> inverseBindMatrices{};
    // Posed matrix of every bone for the current frame.
    std::array<Matrix, kMaxBones> poseMatrices{};
    // Skinning matrix of every bone: inverse bind x pose.
    std::array<Matrix, kMaxBones> skinMatrices{};
};

// Joint position of a bone: the translation row of its matrix.
inline Vec3 jointPosition(const Matrix& m) { return Vec3{m.m[12], m.m[13], m.m[14]}; }

}  // namespace qv
