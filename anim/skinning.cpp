#include "anim/skinning.h"

#include <cmath>
#include <cstring>

#include "anim/device_buffers.h"
#include "anim/matrix_ops.h"
#include "anim/model_pools.h"
#include "core/engine.h"
#include "platform/gfx/resources.h"

namespace qv {

namespace {

inline Vec3 boneTransform(const Vec3& v, int bone, const PoseWorkingSet& pose) {
    const Vec3 j = jointPosition(pose.bindMatrices[bone]);
    return transformPoint(Vec3{v.x - j.x, v.y - j.y, v.z - j.z}, pose.skinMatrices[bone]);
}

inline int boneLimit(int boneCount) { return boneCount < kMaxBones ? boneCount : kMaxBones; }


Vec3 faceNormalOf(const Vec3& p0, const Vec3& p1, const Vec3& p2) {
    const Vec3 e1{p1.x - p0.x, p1.y - p0.y, p1.z - p0.z};
    const Vec3 e2{p2.x - p1.x, p2.y - p1.y, p2.z - p1.z};
    Vec3 n{e1.y * e2.z - e1.z * e2.y, e1.z * e2.x - e1.x * e2.z, e1.x * e2.y - e1.y * e2.x};
    const float len = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    // A face without area has no direction: it adds nothing to its corners.
    if (len > 0.0f) {
        n.x /= len;
        n.y /= len;
        n.z /= len;
    } else {
        n = Vec3{};
    }
    return n;
}

// The skinned arrays follow the position count; they grow once when a loader left them short.
void ensureSkinnedArrays(ModelSlot& m, int positions) {
    if (static_cast<int>(m.skinnedPositions.size()) < positions) m.skinnedPositions.resize(positions);
    if (static_cast<int>(m.smoothNormals.size()) < positions) m.smoothNormals.resize(positions);
}

// Face-average normals; faceMask and positionMask (when given) restrict which faces contribute and
// which positions are divided.
void faceAverageNormals(ModelSlot& m, SkinningScratch& scratch, const std::uint8_t* faceMask,
                        const std::uint8_t* positionMask) {
    const int positions = positionCountOf(m);
    const int faceCount = faceCountOf(m);
    if (static_cast<int>(scratch.counters.size()) < positions) scratch.counters.resize(positions);
    std::fill(m.smoothNormals.begin(), m.smoothNormals.begin() + positions, Vec3{});
    std::fill(scratch.counters.begin(), scratch.counters.begin() + positions, 0);
    const Vec3* skinned = m.skinnedPositions.data();
    auto at = [&](std::int32_t p) -> const Vec3& {
        static constexpr Vec3 kZero{};
        return p >= 0 && p < positions ? skinned[p] : kZero;
    };
    // One walk: each face's normal is stored in the face, then added to its corners (the sums are those of
    // a walk that first stores every normal and then adds them face by face).
    for (int f = 0; f < faceCount; ++f) {
        Face& face = m.faces[f];
        const int corners = cornerCountOf(face);
        if (corners < 3 || (faceMask && !faceMask[f])) continue;
        const Vec3 n = faceNormalOf(at(face.corners[0].position), at(face.corners[1].position),
                                    at(face.corners[2].position));
        face.normal = n;
        for (int k = 0; k < corners; ++k) {
            const std::int32_t p = face.corners[k].position;
            if (p < 0 || p >= positions) continue;
            Vec3& s = m.smoothNormals[p];
            s.x += n.x;
            s.y += n.y;
            s.z += n.z;
            ++scratch.counters[p];
        }
    }
    for (int p = 0; p < positions; ++p) {
        if (positionMask && !positionMask[p]) continue;
        const std::int32_t c = scratch.counters[p];
        if (c >= 2) {
            Vec3& s = m.smoothNormals[p];
            s.x /= static_cast<float>(c);
            s.y /= static_cast<float>(c);
            s.z /= static_cast<float>(c);
        }
    }
}

// Each position's pool normal turned (and scaled) by its primary bone, without translation.
void rotateNormals(ModelSlot& m, const PoseWorkingSet& pose, const std::uint8_t* positionMask) {
    const int positions = positionCountOf(m);
    const int bones = boneLimit(m.boneCount);
    for (int k = 0; k < positions; ++k) {
        if (positionMask && !positionMask[k]) continue;
        if (!poolHas(m.normals.size(), m.normalCount, k) || !poolHas(m.weights.size(), m.positionCount, k)) continue;
        const int b = m.weights[k].primaryBone < bones ? m.weights[k].primaryBone : 0;
        Matrix r = pose.skinMatrices[b];
        r.m[12] = r.m[13] = r.m[14] = 0.0f;
        m.smoothNormals[k] = transformPoint(m.normals[k], r);
    }
}

void skinAllPositions(ModelSlot& m, const PoseWorkingSet& pose, SingleBoneRule rule, const std::uint8_t* mask) {
    const int positions = positionCountOf(m);
    const bool haveWeights = static_cast<int>(m.weights.size()) >= positions;
    for (int k = 0; k < positions; ++k) {
        if (mask && !mask[k]) continue;
        VertexWeight none;
        VertexWeight& w = haveWeights ? m.weights[k] : none;
        m.skinnedPositions[k] = skinPoint(m.positions[k], w, m.boneCount, pose, rule);
    }
}

void normalsForTypes01(ModelSlot& m, const PoseWorkingSet& pose, SkinningScratch& scratch) {
    if (m.deformationEnabled != 1) return;
    if (m.deformationMethod == 0) faceAverageNormals(m, scratch, nullptr, nullptr);
    else if (m.deformationMethod == 1) rotateNormals(m, pose, nullptr);
}

// Rewrites positions (and normals) of the type-1 group buffers in the order they were filled.
void writeType1Buffers(ModelSlot& m, ModelRuntime& rt) {
    const int positions = positionCountOf(m);
    const int faceCount = faceCountOf(m);
    const bool normals = m.deformationEnabled == 1;
    for (int g = 0; g < groupCountOf(m); ++g) {
        gfx::VertexBuffer* vb = rt.vertexBuffers[g];
        if (rt.groupCounts[g] <= 0 || !vb) continue;
        auto* bytes = static_cast<std::uint8_t*>(vb->Lock());
        if (!bytes) continue;
        const int capacity = std::min<int>(rt.groupCounts[g], static_cast<int>(vb->size() / kStrideType12));
        int next = 0;
        for (int f = 0; f < faceCount && next < capacity; ++f) {
            const Face& face = m.faces[f];
            const int corners = cornerCountOf(face);
            if (face.group != g || corners < 3) continue;
            for (int t = 0; t + 2 < corners && next < capacity; ++t) {
                const int tri[3] = {0, t + 1, t + 2};
                for (int k = 0; k < 3 && next < capacity; ++k) {
                    const std::int32_t p = face.corners[tri[k]].position;
                    std::uint8_t* v = bytes + static_cast<std::size_t>(next++) * kStrideType12;
                    if (p < 0 || p >= positions) continue;
                    std::memcpy(v, &m.skinnedPositions[p], 12);
                    if (normals) std::memcpy(v + 12, &m.smoothNormals[p], 12);
                }
            }
        }
        vb->Unlock();
    }
}

void skinType2(ModelSlot& m, ModelRuntime& rt) {
    WeldedVertexSet* set = rt.weldedSet.get();
    if (!set || !set->hasSkinnedPositions) return;
    const int n = set->vertexCount;
    for (int i = 0; i < n; ++i)
        set->skinnedPositions[i] =
            skinPoint(set->positions[i], set->weights[i], m.boneCount, rt.pose, SingleBoneRule::Primary);
    gfx::VertexBuffer* vb = rt.vertexBuffers[0];
    if (rt.groupCounts[0] < 1 || !vb) return;
    auto* bytes = static_cast<std::uint8_t*>(vb->Lock());
    if (!bytes) return;
    const int capacity = std::min<int>(n, static_cast<int>(vb->size() / kStrideType12));
    for (int i = 0; i < capacity; ++i)
        std::memcpy(bytes + static_cast<std::size_t>(i) * kStrideType12, &set->skinnedPositions[i], 12);
    vb->Unlock();
}

void skinType3(ModelSlot& m, ModelRuntime& rt, SkinningScratch& scratch) {
    const BonePairSet* set = rt.bonePairSet.get();
    if (!set) return;
    const int positions = positionCountOf(m);
    const int faceCount = faceCountOf(m);
    // A set older than the geometry covers only what it knew of.
    if (static_cast<int>(set->vertexMask.size()) < positions || static_cast<int>(set->blendedFaceMask.size()) < faceCount)
        return;
    skinAllPositions(m, rt.pose, SingleBoneRule::Primary, set->vertexMask.data());
    if (m.deformationEnabled == 0 || m.lighting == 0) return;
    if (m.deformationMethod == 0)
        faceAverageNormals(m, scratch, set->blendedFaceMask.data(), set->vertexMask.data());
    else if (m.deformationMethod == 1)
        rotateNormals(m, rt.pose, set->vertexMask.data());
}

bool skinOne(ModelSlot& m, ModelRuntime& rt, SkinningScratch& scratch) {
    if (m.animated != 1) return false;
    ensureSkinnedArrays(m, positionCountOf(m));
    switch (m.shadingType) {
        case 0:
            skinAllPositions(m, rt.pose, SingleBoneRule::PrimaryOnlyAtOne, nullptr);
            normalsForTypes01(m, rt.pose, scratch);
            return true;
        case 1:
            skinAllPositions(m, rt.pose, SingleBoneRule::PrimaryOnlyAtOne, nullptr);
            normalsForTypes01(m, rt.pose, scratch);
            writeType1Buffers(m, rt);
            return true;
        case 2: skinType2(m, rt); return true;
        case 3: skinType3(m, rt, scratch); return true;
        default: return false;  // type 4 is skinned by the vertex shader; 7 and others not at all
    }
}

}  // namespace

Vec3 skinPoint(const Vec3& v, VertexWeight& weight, int boneCount, const PoseWorkingSet& pose, SingleBoneRule rule) {
    const int bones = boneLimit(boneCount);
    const float w = weight.primaryWeight;
    if (w > 0.0f && w < 1.0f) {
        if (weight.primaryBone >= bones) weight.primaryBone = 0;
        if (weight.secondaryBone >= bones) weight.secondaryBone = 0;
        const Vec3 p0 = boneTransform(v, weight.primaryBone, pose);
        const Vec3 p1 = boneTransform(v, weight.secondaryBone, pose);
        const float s = 1.0f - w;
        return Vec3{p0.x + s * (p1.x - p0.x), p0.y + s * (p1.y - p0.y), p0.z + s * (p1.z - p0.z)};
    }
    if (weight.primaryBone >= bones) weight.primaryBone = 0;
    int b = weight.primaryBone;
    if (rule == SingleBoneRule::PrimaryOnlyAtOne && w != 1.0f) b = weight.secondaryBone < bones ? weight.secondaryBone : 0;
    return boneTransform(v, b, pose);
}

bool skinModel(Engine& engine, int slot) {
    EngineState& st = engine.state();
    if (slot < 0 || slot >= kModelSlotCount || !st.modelSlots[slot] || !st.modelRuntimes[slot]) return false;
    if (!st.skinningScratch) st.skinningScratch = std::make_shared<SkinningScratch>();
    return skinOne(*st.modelSlots[slot], *st.modelRuntimes[slot], *st.skinningScratch);
}

void skinModels(Engine& engine) {
    for (int slot = 0; slot < kModelSlotCount; ++slot) skinModel(engine, slot);
}

}  // namespace qv
