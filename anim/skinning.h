#pragma once
// Processor skinning: every animated model's vertices follow its bones (primary and secondary bone,
// one weight), into the skinned arrays and, for shading types 1 and 2, into their vertex buffers.
#include <vector>

#include "world/pose_working_set.h"
#include "world/engine_state.h"
#include "world/model_slot.h"

namespace qv {

class EngineContext;

// Which bone a vertex outside the blend range (w <= 0, w >= 1, NaN) follows.
enum class SingleBoneRule {
    PrimaryOnlyAtOne,  // shading types 0 and 1: the primary bone at exactly 1.0, else the secondary
    Primary,           // shading types 2 and 3: always the primary bone
};

// One position's running normal sum and the number of faces in it (a float: exact far past any count).
struct NormalSum {
    float x = 0, y = 0, z = 0, count = 0;
};

// Scratch of the face-average normals (per-position sums), owned by the engine, shared by every model
// and valid during one model's normal computation only.
struct SkinningScratch : SubsystemRecord {
    std::vector<NormalSum> sums;
};

// One skinned point. Out-of-range bone indices of the record are replaced by 0 (the root) for good.
Vec3 skinPoint(const Vec3& rest, VertexWeight& weight, int boneCount, const PoseWorkingSet& pose,
               SingleBoneRule rule);

// Skins every model slot that holds an animated model with a runtime record.
void skinModels(EngineContext& engine);
// One slot (for tests and tools); false when the slot holds nothing to skin.
bool skinModel(EngineContext& engine, int slot);

}  // namespace qv
