#pragma once
// Moving a 2D figure's positions with its bones: each position through its primary and secondary bone,
// blended by the primary weight.
#include <cstddef>
#include <cstdint>

#include "base/math/math_types.h"
#include "world/flat_model_slot.h"

namespace qv {

// What a position needs of a bone: the joint of the bind pose and the plane part of the animated matrix.
struct FlatBoneSkin {
    float jx = 0, jy = 0;
    float m0 = 1, m1 = 0, m4 = 0, m5 = 1, m12 = 0, m13 = 0;
};

// `skins` holds kFlatBoneCapacity + 1 entries, the last the identity bone; a bone index at or past
// `usable` takes the identity bone. Positions through both bones, the blend chosen after: a weight
// outside the open interval (0, 1) keeps the primary bone's result alone.
void deformFlatPositions(const FlatBoneSkin* skins, int usable, const Vec2* rest, const FlatVertexWeight* weights,
                         Vec2* out, std::size_t count);

// The same one position at a time, on any processor.
void deformFlatPositionsOneByOne(const FlatBoneSkin* skins, int usable, const Vec2* rest,
                                 const FlatVertexWeight* weights, Vec2* out, std::size_t count);

}  // namespace qv
