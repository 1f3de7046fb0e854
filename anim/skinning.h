#pragma once
// Processor skinning: every animated model's vertices follow its bones (primary and secondary bone,
// one weight), into the skinned arrays and, for shading types 1 and 2, into their vertex buffers.
#include <array>
#include <memory>
#include <vector>

#include "world/pose_working_set.h"
#include "world/subsystem_record.h"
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

// Scratch of one model's face-average normals (per-position sums and per-face normals), valid during
// that model's normal computation only.
struct NormalScratch {
    std::vector<NormalSum> sums;
    std::vector<Vec4> faceNormals;    // padded to four floats (one vector load a normal)
    std::vector<Vec4> positionLanes;  // the skinned positions padded, and the origin after them
};

class WorkerGroup;

// The skinning's record, owned by the engine: the normal scratch of this thread; the faces of each
// position of every model slot, kept while the model's faces stay as they were; and the few threads
// that share out the models of a frame that has many to skin, with a scratch for each.
struct SkinningScratch : SubsystemRecord {
    NormalScratch normals;
    std::array<std::unique_ptr<PositionFaces>, kModelSlotCount> positionFaces;
    // Threads that may share a frame's models: -1 as the processor allows, 0 this thread only.
    int threadLimit = -1;
    unsigned cores;  // the cores the process may run on, counted once, not every frame
    std::unique_ptr<WorkerGroup> workers;
    std::vector<NormalScratch> workerNormals;  // by participant, 0 unused (this thread's is `normals`)
    SkinningScratch();
    ~SkinningScratch() override;
};

// One skinned point. Out-of-range bone indices of the record are replaced by 0 (the root) for good.
Vec3 skinPoint(const Vec3& rest, VertexWeight& weight, int boneCount, const PoseWorkingSet& pose,
               SingleBoneRule rule);

// Skins every model slot that holds an animated model with a runtime record. Models whose skinning
// touches only their own records (shading type 0, and type 4 skinned here) are shared among a few
// threads when there are enough of them; everything else, and every device call, stays on this thread
// in slot order, so what is made is the same either way.
void skinModels(EngineContext& engine);
// The helper threads a job of the animation pass may share its items with (null: this thread alone),
// when there are at least two items and `work` reaches `workWorthSharing`. The pass's jobs run one after
// another, so they share one group; setSkinningThreads bounds it.
WorkerGroup* animationWorkers(EngineContext& engine, int items, long work, long workWorthSharing);
// How many threads skinModels and the figures' evaluation may use (0 or 1: this thread only; -1: as many as it chooses).
void setSkinningThreads(EngineContext& engine, int threads);
// One slot (for tests and tools); false when the slot holds nothing to skin.
bool skinModel(EngineContext& engine, int slot);

}  // namespace qv
