#include "anim/flat_model_playback.h"

#include <algorithm>

#include "anim/advance_frames.h"
#include "world/catmull_rom.h"
#include "world/context.h"
#include "world/key_search.h"
#include "world/matrix_ops.h"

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

// Children take their parent's matrix in parent order; a bone whose parent is not below its own
// index stays a root.
template <class MatrixOf>
void composeBones(std::vector<FlatBone>& bones, MatrixOf matrixOf) {
    const int n = static_cast<int>(bones.size());
    for (int p = 0; p + 1 < n; ++p)
        for (int c = p + 1; c < n; ++c)
            if (bones[static_cast<std::size_t>(c)].parent == p)
                matrixOf(bones[static_cast<std::size_t>(c)]) =
                    matrixMultiply(matrixOf(bones[static_cast<std::size_t>(c)]), matrixOf(bones[static_cast<std::size_t>(p)]));
}

Vec2 throughBone(const Vec2& v, const Vec3& joint, const Matrix& animated) {
    const Vec3 p = transformPoint(Vec3{v.x - joint.x, v.y - joint.y, 0}, animated);
    return Vec2{p.x, p.y};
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
        bone.animated = i == 0 ? Matrix::identity()
                               : eulerWorldMatrix(Vec3{r.x + p.x, r.y + p.y, 0}, 0, 0, -p.angle, Vec3{p.scaleX, p.scaleY, 1});
        bone.bind = i == 0 ? Matrix::identity()
                           : eulerWorldMatrix(Vec3{r.x, r.y, 0}, 0, 0, r.angle, Vec3{r.scaleX, r.scaleY, 1});
    }
    composeBones(f.bones, [](FlatBone& b) -> Matrix& { return b.animated; });
    composeBones(f.bones, [](FlatBone& b) -> Matrix& { return b.bind; });

    const std::size_t count = std::min({f.positions.size(), f.weights.size(), f.skinnedPositions.size()});
    static const Matrix kIdentity = Matrix::identity();
    // A bone index past the bones is the identity bone: joint at the origin, no movement.
    const auto jointOf = [&](std::uint16_t b) {
        if (b >= n) return Vec3{};
        const Matrix& m = f.bones[b].bind;
        return Vec3{m.m[12], m.m[13], m.m[14]};
    };
    const auto animatedOf = [&](std::uint16_t b) -> const Matrix& { return b < n ? f.bones[b].animated : kIdentity; };
    for (std::size_t v = 0; v < count; ++v) {
        const FlatVertexWeight& w = f.weights[v];
        const Vec2& rest = f.positions[v];
        const Vec2 p0 = throughBone(rest, jointOf(w.primaryBone), animatedOf(w.primaryBone));
        if (w.primaryWeight > 0.0f && w.primaryWeight < 1.0f) {
            const Vec2 p1 = throughBone(rest, jointOf(w.secondaryBone), animatedOf(w.secondaryBone));
            const float u = 1.0f - w.primaryWeight;
            f.skinnedPositions[v] = Vec2{p0.x + u * (p1.x - p0.x), p0.y + u * (p1.y - p0.y)};
        } else {
            f.skinnedPositions[v] = p0;
        }
    }
}

void advanceFlatModels(EngineContext& engine) {
    for (auto& held : engine.state().zkbSlots) {
        if (!held) continue;
        FlatModelSlot& f = *held;
        advanceFrames(f.currentFrame, f.accumulator, f.motionLength(f.currentMotion), 1.0f, [&f] { searchBoneKeys2D(f); },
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
