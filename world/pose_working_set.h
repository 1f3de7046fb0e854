#pragma once
// The bone matrix working set of motion evaluation, one per model slot.
#include <array>

#include "base/math/math_types.h"

namespace qv {

constexpr int kMaxBones = 128;

struct PoseWorkingSet {
    // Translation of every bone to its rest joint: the sum of the rest offsets along its parent chain.
    std::array<Matrix, kMaxBones> bindMatrices{};
    // Skinning matrix of every bone in the current pose (scale x rotation x translation to the
    // current joint); entry 0 is the identity.
    std::array<Matrix, kMaxBones> skinMatrices{};
};

// Joint position of a bone matrix: the point (0, 0, 0) carried by it, i.e. its translation row.
inline Vec3 jointPosition(const Matrix& m) { return Vec3{m.m[12], m.m[13], m.m[14]}; }
// Rest joint position of bone `bone` (0..127).
inline Vec3 jointPosition(const PoseWorkingSet& set, int bone) { return jointPosition(set.bindMatrices[bone]); }

}  // namespace qv
