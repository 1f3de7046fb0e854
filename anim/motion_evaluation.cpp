#include "anim/motion_evaluation.h"

#include <algorithm>

#include "world/catmull_rom.h"
#include "world/key_search.h"
#include "base/math/matrix_ops.h"
#include "world/context.h"
#include "world/engine_state.h"

namespace qv {

const Motion* currentMotionOf(const ModelSlot& model) {
    if (model.currentMotion < 0 || model.currentMotion >= kMaxMotions) return nullptr;
    return &model.motions[model.currentMotion];
}

const BoneKeyTable* currentKeyTable(const ModelSlot& model, int bone) {
    const std::vector<BoneKeyTable>& tables = model.bones[bone].keyTables;
    if (model.currentMotion < 0 || model.currentMotion >= static_cast<int>(tables.size())) return nullptr;
    return &tables[model.currentMotion];
}

int usableKeyCount(const BoneKeyTable& table) {
    return std::clamp(table.keyCount, 0, table.capacity());
}

int usableKeyCount(const GroupTrack& track) {
    return std::clamp(track.keyCount, 0, kMaxGroupKeys);
}

void modelKeySearch(ModelSlot& model) {
    const Motion* motion = currentMotionOf(model);
    const std::int32_t length = motion ? motion->length : 0;
    const int boneCount = usableBoneCount(model);
    for (int j = 0; j < boneCount; ++j) {
        const BoneKeyTable* table = currentKeyTable(model, j);
        if (!table) continue;
        BonePoseState& pose = model.bones[j].pose;
        keySearch(table->keys.data(), usableKeyCount(*table), model.currentFrame, length, pose.currentKey,
                  pose.fraction);
    }
    if (!motion) return;
    for (const std::unique_ptr<GroupTrack>& track : motion->groupTracks) {
        if (!track) continue;
        keySearch(track->keys.data(), usableKeyCount(*track), model.currentFrame, length, track->currentKey,
                  track->fraction);
    }
}

namespace {

Vec3 operator+(const Vec3& a, const Vec3& b) { return Vec3{a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec3 operator-(const Vec3& a, const Vec3& b) { return Vec3{a.x - b.x, a.y - b.y, a.z - b.z}; }

}  // namespace

void evaluateBone(ModelSlot& model, const PoseWorkingSet& set, int bone) {
    const BoneKeyTable* table = currentKeyTable(model, bone);
    if (!table) return;
    BonePoseState& pose = model.bones[bone].pose;
    const int n = usableKeyCount(*table);
    if (n == 0) {
        pose.position = Vec3{};
        pose.rotation = Quat{0, 0, 0, 1};
        pose.scale = Vec3{1, 1, 1};
        return;
    }
    const int k = pose.currentKey >= 0 && pose.currentKey < n ? pose.currentKey : 0;
    const KeyNeighbours nb = keyNeighbours(k, n);
    const BoneKey& a = table->keys[nb.previous];
    const BoneKey& b = table->keys[nb.current];
    const BoneKey& c = table->keys[nb.next];
    const BoneKey& d = table->keys[nb.afterNext];
    const float t = pose.fraction;
    auto spline = [t](float p0, float p1, float p2, float p3) { return catmullRom(p0, p1, p2, p3, t); };

    pose.keyOffset = Vec3{spline(a.position.x, b.position.x, c.position.x, d.position.x),
                          spline(a.position.y, b.position.y, c.position.y, d.position.y),
                          spline(a.position.z, b.position.z, c.position.z, d.position.z)};
    // Component by component, no spherical interpolation, then back to unit length.
    pose.rotation = quaternionNormalize(Quat{spline(a.rotation.x, b.rotation.x, c.rotation.x, d.rotation.x),
                                             spline(a.rotation.y, b.rotation.y, c.rotation.y, d.rotation.y),
                                             spline(a.rotation.z, b.rotation.z, c.rotation.z, d.rotation.z),
                                             spline(a.rotation.w, b.rotation.w, c.rotation.w, d.rotation.w)});

    // Key rotations are model-space: a bone's own rotation does not move its joint, its parent's
    // rotation turns the rest offset around the parent's joint, and the keyed position is added on top.
    const int p = model.bones[bone].parent;
    if (p == bone) {
        // A bone that is its own parent (the root) sits at the origin plus its keyed position. Taking
        // its previous joint position as the parent's would move it by its key offset on every pass;
        // with the zero root keys of real motions both give the same pose.
        pose.position = pose.keyOffset;
    } else if (p < 0 || p >= kMaxBones) {
        // No parent to follow: the rest joint, unturned.
        pose.position = jointPosition(set, bone) + pose.keyOffset;
    } else {
        // A parent with a higher index has not been evaluated yet: its pose is the previous pass's.
        const BonePoseState& parent = model.bones[p].pose;
        const Vec3 restOffset = jointPosition(set, bone) - jointPosition(set, p);
        const Vec3 turned = transformPoint(restOffset, quaternionToMatrix(parent.rotation));
        pose.position = turned + parent.position + pose.keyOffset;
    }

    pose.scale = Vec3{spline(a.scale.x, b.scale.x, c.scale.x, d.scale.x),
                      spline(a.scale.y, b.scale.y, c.scale.y, d.scale.y),
                      spline(a.scale.z, b.scale.z, c.scale.z, d.scale.z)};
}

void evaluateModelPose(ModelSlot& model, PoseWorkingSet& set) {
    modelKeySearch(model);
    const int boneCount = usableBoneCount(model);
    for (int j = 0; j < boneCount; ++j) {
        evaluateBone(model, set, j);
        const BonePoseState& pose = model.bones[j].pose;
        set.skinMatrices[j] =
            j == 0 ? matrixIdentity() : composeScaleRotationTranslation(pose.position, pose.rotation, pose.scale);
    }
}

void evaluatePose(EngineContext& engine) {
    EngineState& state = engine.state();
    for (int i = 0; i < kModelSlotCount; ++i) {
        if (state.modelSlots[i] && state.modelRuntimes[i])
            evaluateModelPose(*state.modelSlots[i], state.modelRuntimes[i]->pose);
    }
}

}  // namespace qv
