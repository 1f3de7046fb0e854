#include "anim/flat_model_playback.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "anim/advance_frames.h"
#include "anim/flat_deform.h"
#include "anim/skinning.h"
#include "base/process/worker_group.h"
#include "anim/planar_matrix.h"
#include "world/catmull_rom.h"
#include "world/context.h"
#include "world/flat_model_slot.h"
#include "world/engine_state.h"
#include "world/key_search.h"
#include "base/math/matrix_ops.h"

namespace qv {

namespace {

FlatBonePose poseOfKey(const FlatBoneKey& k) { return FlatBonePose{k.x, k.y, k.angle, k.scaleX, k.scaleY}; }

FlatBonePose evaluateBone(const std::vector<FlatBoneKey>& keys, int key, float t) {
    const int n = static_cast<int>(keys.size());
    if (n == 0) return FlatBonePose{};
    const int k = std::clamp(key, 0, n - 1);
    if (n == 1) return poseOfKey(keys[0]);
    const KeyNeighbours nb = keyNeighbours(k, n);
    const FlatBoneKey &k0 = keys[static_cast<std::size_t>(nb.previous)], &k1 = keys[static_cast<std::size_t>(nb.current)],
                      &k2 = keys[static_cast<std::size_t>(nb.next)], &k3 = keys[static_cast<std::size_t>(nb.afterNext)];
    const auto curve = [&](float FlatBoneKey::*m) { return catmullRom(k0.*m, k1.*m, k2.*m, k3.*m, t); };
    return FlatBonePose{curve(&FlatBoneKey::x), curve(&FlatBoneKey::y), curve(&FlatBoneKey::angle),
                        curve(&FlatBoneKey::scaleX), curve(&FlatBoneKey::scaleY)};
}

// Children take their parent's matrix; a bone whose parent is not below its own index stays a root.
// Composing parents in increasing order is the same as walking the children in increasing order: a
// parent below its child is complete by the time the child takes it.
template <class MatrixOf>
void composeBones(std::vector<FlatBone>& bones, MatrixOf matrixOf) {
    const int n = static_cast<int>(bones.size());
    for (int c = 1; c < n; ++c) {
        const int p = bones[static_cast<std::size_t>(c)].parent;
        if (p >= 0 && p < c)
            matrixOf(bones[static_cast<std::size_t>(c)]) =
                matrixMultiply(matrixOf(bones[static_cast<std::size_t>(c)]), matrixOf(bones[static_cast<std::size_t>(p)]));
    }
}

// The bind matrices follow the rest pose and the parents alone, so they are made again only when one
// of those changed since they were made (compared bit for bit).
void updateBindMatrices(std::vector<FlatBone>& bones) {
    bool current = true;
    for (const FlatBone& b : bones)
        current = current && b.bindMade && b.bindParent == b.parent && std::memcmp(&b.bindRest, &b.rest, sizeof b.rest) == 0;
    if (current) return;
    for (std::size_t i = 0; i < bones.size(); ++i) {
        FlatBone& bone = bones[i];
        const FlatBoneRest& r = bone.rest;
        bone.bind = i == 0 ? Matrix::identity() : planarMatrix(r.x, r.y, -r.angle, r.scaleX, r.scaleY, 1);
        bone.bindRest = r;
        bone.bindParent = bone.parent;
        bone.bindMade = true;
    }
    composeBones(bones, [](FlatBone& b) -> Matrix& { return b.bind; });
}

}  // namespace

namespace {
FlatModelSlot::KeySearchMark searchNow(const FlatModelSlot& f) {
    return FlatModelSlot::KeySearchMark{true, f.currentMotion, f.currentFrame, f.motionLength(f.currentMotion), f.boneCount()};
}
}  // namespace

void searchBoneKeys2D(FlatModelSlot& f) {
    const std::int32_t length = f.motionLength(f.currentMotion);
    for (int i = 0; i < f.boneCount(); ++i) {
        FlatBone& bone = f.bones[static_cast<std::size_t>(i)];
        const auto& keys = f.keyList(i, f.currentMotion);
        keySearch(keys.data(), static_cast<int>(keys.size()), f.currentFrame, length, bone.currentKey, bone.fraction);
    }
    f.keysSearchedFor = searchNow(f);
}

void evaluateFlatModel(FlatModelSlot& f) {
    if (!(f.keysSearchedFor == searchNow(f))) searchBoneKeys2D(f);
    const int n = f.boneCount();
    for (int i = 0; i < n; ++i) {
        FlatBone& bone = f.bones[static_cast<std::size_t>(i)];
        bone.pose = evaluateBone(f.keyList(i, f.currentMotion), bone.currentKey, bone.fraction);
        const FlatBonePose& p = bone.pose;
        const FlatBoneRest& r = bone.rest;
        // The keyed angle is handed over negated and the rest angle as it is, so the two turn opposite
        // ways: Scale x RotationZ(keyed) x Translation against Scale x RotationZ(-rest) x Translation.
        bone.animated = i == 0 ? Matrix::identity() : planarMatrix(r.x + p.x, r.y + p.y, p.angle, p.scaleX, p.scaleY, 1);
    }
    composeBones(f.bones, [](FlatBone& b) -> Matrix& { return b.animated; });
    updateBindMatrices(f.bones);

    // Per bone, what a position needs. A bone index past the bones is the identity bone: joint at the
    // origin, no movement.
    std::array<FlatBoneSkin, kFlatBoneCapacity + 1> skins;  // the last one is the identity bone
    const int usable = std::min(n, kFlatBoneCapacity);
    for (int b = 0; b < usable; ++b) {
        const Matrix& bind = f.bones[static_cast<std::size_t>(b)].bind;
        const Matrix& a = f.bones[static_cast<std::size_t>(b)].animated;
        skins[static_cast<std::size_t>(b)] = FlatBoneSkin{bind.m[12], bind.m[13], a.m[0], a.m[1], a.m[4], a.m[5], a.m[12], a.m[13]};
    }
    skins[kFlatBoneCapacity] = FlatBoneSkin{};
    const std::size_t count = std::min({f.positions.size(), f.weights.size(), f.skinnedPositions.size()});
    deformFlatPositions(skins.data(), usable, f.positions.data(), f.weights.data(), f.skinnedPositions.data(), count);
}

void advanceFlatModels(EngineContext& engine) {
    EngineState& st = engine.state();
    const float rate = st.clock.rate;  // frames per pass: 1 but at another playback rate
    for (int s = 0; s < kZkbSlotCount; ++s) {
        FlatModelSlot* f = st.zkbSlots[static_cast<std::size_t>(s)].get();
        if (!f) continue;
        // An active figure is evaluated next in the same pass, which searches its keys for the frame it
        // ends on (the search depends on that frame alone): searched here too, they would be searched
        // twice, and on this thread instead of the evaluation's.
        if (st.zkbLoaded[static_cast<std::size_t>(s)] == 1) {
            advanceFrames(f->currentFrame, f->accumulator, f->motionLength(f->currentMotion), rate, [] {}, [] {});
            continue;
        }
        advanceFrames(f->currentFrame, f->accumulator, f->motionLength(f->currentMotion), rate, [f] { searchBoneKeys2D(*f); },
                      [] {});
    }
}

void evaluateFlatModels(EngineContext& engine) {
    EngineState& st = engine.state();
    // A figure's evaluation touches its own record alone, so figures may go to other threads in any
    // order: the same positions either way. Below this many positions in all, waking them costs more.
    constexpr long kPositionsWorthSharing = 16384;
    int active[kZkbSlotCount];
    int count = 0;
    long positions = 0;
    for (int s = 0; s < kZkbSlotCount; ++s) {
        if (st.zkbLoaded[static_cast<std::size_t>(s)] != 1 || !st.zkbSlots[static_cast<std::size_t>(s)]) continue;
        active[count++] = s;
        positions += static_cast<long>(st.zkbSlots[static_cast<std::size_t>(s)]->positions.size());
    }
    if (WorkerGroup* workers = animationWorkers(engine, count, positions, kPositionsWorthSharing)) {
        workers->run(count, [&](int item, int) { evaluateFlatModel(*st.zkbSlots[static_cast<std::size_t>(active[item])]); });
        return;
    }
    for (int i = 0; i < count; ++i) evaluateFlatModel(*st.zkbSlots[static_cast<std::size_t>(active[i])]);
}

}  // namespace qv
