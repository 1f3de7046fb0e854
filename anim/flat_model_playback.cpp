#include "anim/flat_model_playback.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "anim/advance_frames.h"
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

void searchBoneKeys2D(FlatModelSlot& f) {
    const std::int32_t length = f.motionLength(f.currentMotion);
    for (int i = 0; i < f.boneCount(); ++i) {
        FlatBone& bone = f.bones[static_cast<std::size_t>(i)];
        const auto& keys = f.keyList(i, f.currentMotion);
        keySearch(keys.data(), static_cast<int>(keys.size()), f.currentFrame, length, bone.currentKey, bone.fraction);
    }
}

void evaluateFlatModel(FlatModelSlot& f) {
    searchBoneKeys2D(f);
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

    // Per bone, what a position needs: the joint of the bind pose and the plane part of the animated
    // matrix. A bone index past the bones is the identity bone: joint at the origin, no movement.
    struct BoneSkin {
        float jx = 0, jy = 0;
        float m0 = 1, m1 = 0, m4 = 0, m5 = 1, m12 = 0, m13 = 0;
    };
    std::array<BoneSkin, kFlatBoneCapacity + 1> skins;  // the last one is the identity bone
    const int usable = std::min(n, kFlatBoneCapacity);
    for (int b = 0; b < usable; ++b) {
        const Matrix& bind = f.bones[static_cast<std::size_t>(b)].bind;
        const Matrix& a = f.bones[static_cast<std::size_t>(b)].animated;
        skins[static_cast<std::size_t>(b)] = BoneSkin{bind.m[12], bind.m[13], a.m[0], a.m[1], a.m[4], a.m[5], a.m[12], a.m[13]};
    }
    skins[kFlatBoneCapacity] = BoneSkin{};
    const auto skinOf = [&](std::uint16_t b) -> const BoneSkin& {
        return skins[b < usable ? b : static_cast<std::size_t>(kFlatBoneCapacity)];
    };
    // transformPoint((v - joint, 0), animated) for a point of the plane.
    const auto through = [](const Vec2& v, const BoneSkin& k) {
        const float dx = v.x - k.jx, dy = v.y - k.jy;
        return Vec2{dx * k.m0 + dy * k.m4 + k.m12, dx * k.m1 + dy * k.m5 + k.m13};
    };
    const std::size_t count = std::min({f.positions.size(), f.weights.size(), f.skinnedPositions.size()});
    // Both bones are taken for every position and the blend is chosen after, so the loop runs without
    // a branch; a weight outside the open interval (0, 1) keeps the primary bone's result alone.
    Vec2* out = f.skinnedPositions.data();
    const Vec2* rest = f.positions.data();
    const FlatVertexWeight* weights = f.weights.data();
    for (std::size_t v = 0; v < count; ++v) {
        const FlatVertexWeight& w = weights[v];
        const Vec2 p0 = through(rest[v], skinOf(w.primaryBone));
        const Vec2 p1 = through(rest[v], skinOf(w.secondaryBone));
        const float u = 1.0f - w.primaryWeight;
        const bool blended = w.primaryWeight > 0.0f && w.primaryWeight < 1.0f;
        // Chosen per component in registers: a select of the whole pair went through memory.
        const float mx = p0.x + u * (p1.x - p0.x), my = p0.y + u * (p1.y - p0.y);
        out[v].x = blended ? mx : p0.x;
        out[v].y = blended ? my : p0.y;
    }
}

void advanceFlatModels(EngineContext& engine) {
    const float rate = engine.state().clock.rate;  // frames per pass: 1 but at another playback rate
    for (auto& held : engine.state().zkbSlots) {
        if (!held) continue;
        FlatModelSlot& f = *held;
        advanceFrames(f.currentFrame, f.accumulator, f.motionLength(f.currentMotion), rate, [&f] { searchBoneKeys2D(f); },
                      [] {});
    }
}

void evaluateFlatModels(EngineContext& engine) {
    EngineState& st = engine.state();
    for (int s = 0; s < kZkbSlotCount; ++s)
        if (st.zkbLoaded[static_cast<std::size_t>(s)] == 1 && st.zkbSlots[static_cast<std::size_t>(s)])
            evaluateFlatModel(*st.zkbSlots[static_cast<std::size_t>(s)]);
}

}  // namespace qv
