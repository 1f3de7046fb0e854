#pragma once
// Processor skinning: every animated model's vertices follow its bones (primary and secondary bone,
// one weight), into the skinned arrays and, for shading types 1 and 2, into their vertex buffers.
#include <array>
#include <memory>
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

// The faces of each position of one model (a face once per corner that names the position, in face
// order), so the face-average normals are gathered position by position, and what they were made from.
struct PositionFaces {
    const ModelSlot* model = nullptr;
    const void* faces = nullptr;
    std::size_t faceSize = 0;
    std::int32_t faceCount = 0, positionCount = 0;
    std::uint32_t geometryRevision = 0, stamp = 0;
    std::vector<std::int32_t> start;  // position p's faces are faces[start[p] .. start[p + 1])
    std::vector<std::int32_t> faceOf;
};

// Scratch of the face-average normals (per-position sums and per-face normals), owned by the engine,
// shared by every model and valid during one model's normal computation only; and the faces of each
// position of every model slot, kept while the model's faces stay as they were.
struct SkinningScratch : SubsystemRecord {
    std::vector<NormalSum> sums;
    std::vector<Vec3> faceNormals;
    std::array<std::unique_ptr<PositionFaces>, kModelSlotCount> positionFaces;
};

// One skinned point. Out-of-range bone indices of the record are replaced by 0 (the root) for good.
Vec3 skinPoint(const Vec3& rest, VertexWeight& weight, int boneCount, const PoseWorkingSet& pose,
               SingleBoneRule rule);

// Skins every model slot that holds an animated model with a runtime record.
void skinModels(EngineContext& engine);
// One slot (for tests and tools); false when the slot holds nothing to skin.
bool skinModel(EngineContext& engine, int slot);

}  // namespace qv
