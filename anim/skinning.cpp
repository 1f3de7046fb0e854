#include "anim/skinning.h"

#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

#include "anim/device_buffers.h"
#include "world/matrix_ops.h"
#include "world/unit_normals.h"
#include "anim/model_pools.h"
#include "world/context.h"
#include "platform/gfx/resources.h"

namespace qv {

namespace {

// (v - rest joint) x skinning matrix, written out so it inlines into the vertex loops; the same
// operations in the same order as transformPoint.
inline Vec3 boneTransform(const Vec3& v, int bone, const PoseWorkingSet& pose) {
    const float* j = pose.bindMatrices[bone].m;
    const float* m = pose.skinMatrices[bone].m;
    const float x = v.x - j[12], y = v.y - j[13], z = v.z - j[14];
    return Vec3{x * m[0] + y * m[4] + z * m[8] + m[12], x * m[1] + y * m[5] + z * m[9] + m[13],
                x * m[2] + y * m[6] + z * m[10] + m[14]};
}

inline int boneLimit(int boneCount) { return boneCount < kMaxBones ? boneCount : kMaxBones; }

// One skinned point with the bone limit already worked out (the body of skinPoint, inlined into the loops).
template <SingleBoneRule rule>
inline Vec3 skinPointWith(const Vec3& v, VertexWeight& weight, int bones, const PoseWorkingSet& pose) {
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

// The skinned arrays follow the position count; they grow once when a loader left them short.
void ensureSkinnedArrays(ModelSlot& m, int positions) {
    if (static_cast<int>(m.skinnedPositions.size()) < positions) m.skinnedPositions.resize(positions);
    if (static_cast<int>(m.smoothNormals.size()) < positions) m.smoothNormals.resize(positions);
}

// Adds (x, y, z, 1) to a position's running sum and face count, one vector add where there is one.
inline void addToSum(NormalSum& sum, const float (&n)[4]) {
#if defined(__SSE2__)
    _mm_storeu_ps(&sum.x, _mm_add_ps(_mm_loadu_ps(&sum.x), _mm_loadu_ps(n)));
#else
    sum.x += n[0];
    sum.y += n[1];
    sum.z += n[2];
    sum.count += n[3];
#endif
}

// The unit normals of the faces of `faces` that have three corners or more and pass `takes`, from the
// positions `positions` of the `positionCount` given (a corner outside reads as the origin). Faces go in
// batches: their cross products first, then the batch is normalised together, then `use(face, normal)`
// for each, in face order.
template <class Takes, class Use>
void forEachFaceNormal(Face* faces, int faceCount, const Vec3* positions, int positionCount, Takes takes, Use use) {
    auto at = [&](std::int32_t p) -> const Vec3& {
        static constexpr Vec3 kZero{};
        return static_cast<std::uint32_t>(p) < static_cast<std::uint32_t>(positionCount) ? positions[p] : kZero;
    };
    constexpr int kBatch = 128;
    constexpr int kPrefetchAhead = 24;  // faces: a few cache lines ahead of the walk
    float bx[kBatch], by[kBatch], bz[kBatch];
    std::int32_t which[kBatch];
    for (int f = 0; f < faceCount;) {
        int n = 0;
        for (; f < faceCount && n < kBatch; ++f) {
            const Face& face = faces[f];
            if (f + kPrefetchAhead < faceCount) __builtin_prefetch(faces + f + kPrefetchAhead, 1);
            if (cornerCountOf(face) < 3 || !takes(f)) continue;
            const Vec3& p0 = at(face.corners[0].position);
            const Vec3& p1 = at(face.corners[1].position);
            const Vec3& p2 = at(face.corners[2].position);
            const float e1x = p1.x - p0.x, e1y = p1.y - p0.y, e1z = p1.z - p0.z;
            const float e2x = p2.x - p1.x, e2y = p2.y - p1.y, e2z = p2.z - p1.z;
            bx[n] = e1y * e2z - e1z * e2y;
            by[n] = e1z * e2x - e1x * e2z;
            bz[n] = e1x * e2y - e1y * e2x;
            which[n++] = f;
        }
        normaliseBatch(bx, by, bz, n);
        for (int i = 0; i < n; ++i) use(faces[which[i]], which[i], Vec3{bx[i], by[i], bz[i]});
    }
}

// Face-average normals; faceMask and positionMask (when given) restrict which faces contribute and
// which positions are divided.
void faceAverageNormals(ModelSlot& m, SkinningScratch& scratch, const std::uint8_t* faceMask,
                        const std::uint8_t* positionMask) {
    const int positions = positionCountOf(m);
    const int faceCount = faceCountOf(m);
    if (static_cast<int>(scratch.sums.size()) < positions) scratch.sums.resize(positions);
    std::fill(scratch.sums.begin(), scratch.sums.begin() + positions, NormalSum{});
    NormalSum* sums = scratch.sums.data();
    // Each normal is stored in its face and added to its corners in face order (so the sums are those of
    // a walk that first stores every normal and then adds them face by face).
    forEachFaceNormal(
        m.faces.data(), faceCount, m.skinnedPositions.data(), positions,
        [&](int f) { return !faceMask || faceMask[f]; },
        [&](Face& face, int, const Vec3& normal) {
            const float nrm[4] = {normal.x, normal.y, normal.z, 1.0f};
            face.normal = normal;
            // Corner by corner, written out: the three (or four) adds stay independent of each other.
            const std::uint32_t limit = static_cast<std::uint32_t>(positions);
            const std::uint32_t q0 = static_cast<std::uint32_t>(face.corners[0].position);
            const std::uint32_t q1 = static_cast<std::uint32_t>(face.corners[1].position);
            const std::uint32_t q2 = static_cast<std::uint32_t>(face.corners[2].position);
            if (q0 < limit) addToSum(sums[q0], nrm);
            if (q1 < limit) addToSum(sums[q1], nrm);
            if (q2 < limit) addToSum(sums[q2], nrm);
            if (cornerCountOf(face) == 4) {
                const std::uint32_t q3 = static_cast<std::uint32_t>(face.corners[3].position);
                if (q3 < limit) addToSum(sums[q3], nrm);
            }
        });
    // A sum of two or more faces is divided by its count; one face's normal or none stays as it is.
    Vec3* smooth = m.smoothNormals.data();
    for (int p = 0; p < positions; ++p) {
        const NormalSum& sum = sums[p];
        const float d = sum.count >= 2.0f && !(positionMask && !positionMask[p]) ? sum.count : 1.0f;
#if defined(__SSE2__)
        // One vector division (the count lane is divided too and dropped).
        const __m128 q = _mm_div_ps(_mm_loadu_ps(&sum.x), _mm_set1_ps(d));
        _mm_storel_pi(reinterpret_cast<__m64*>(&smooth[p].x), q);
        _mm_store_ss(&smooth[p].z, _mm_movehl_ps(q, q));
#else
        smooth[p] = Vec3{sum.x / d, sum.y / d, sum.z / d};
#endif
    }
}

// The faces of each position of `m`, made again when its faces or pools are not those they were made from.
const PositionFaces& positionFacesOf(ModelSlot& m, SkinningScratch& scratch, std::uint32_t& nextStamp) {
    std::unique_ptr<PositionFaces>& kept = scratch.positionFaces[m.slotIndex];
    const std::uint32_t stamp = cacheStampOf(m, nextStamp);
    const int positions = positionCountOf(m);
    const int faceCount = faceCountOf(m);
    if (kept && kept->model == &m && kept->faces == m.faces.data() && kept->faceSize == m.faces.size() &&
        kept->faceCount == faceCount && kept->positionCount == positions &&
        kept->geometryRevision == m.geometryRevision && kept->stamp == stamp)
        return *kept;
    if (!kept) kept = std::make_unique<PositionFaces>();
    PositionFaces& pf = *kept;
    pf.model = &m;
    pf.faces = m.faces.data();
    pf.faceSize = m.faces.size();
    pf.faceCount = faceCount;
    pf.positionCount = positions;
    pf.geometryRevision = m.geometryRevision;
    pf.stamp = stamp;
    pf.start.assign(static_cast<std::size_t>(positions) + 1, 0);
    const Face* faces = m.faces.data();
    auto eachCorner = [&](auto visit) {
        for (int f = 0; f < faceCount; ++f) {
            const Face& face = faces[f];
            const int corners = cornerCountOf(face);
            if (corners < 3) continue;
            for (int k = 0; k < corners; ++k) {
                const std::uint32_t q = static_cast<std::uint32_t>(face.corners[k].position);
                if (q < static_cast<std::uint32_t>(positions)) visit(q, f);
            }
        }
    };
    eachCorner([&](std::uint32_t q, int) { ++pf.start[q + 1]; });
    for (int p = 0; p < positions; ++p) pf.start[p + 1] += pf.start[p];
    pf.faceOf.resize(static_cast<std::size_t>(pf.start[positions]));
    std::vector<std::int32_t> next(pf.start.begin(), pf.start.end() - 1);
    eachCorner([&](std::uint32_t q, int f) { pf.faceOf[next[q]++] = f; });
    return pf;
}

// Face-average normals of a whole model (no masks), as faceAverageNormals makes them: every face normal
// first, then each position gathers its faces' normals in face order (the same additions in the same
// order as adding each face to its corners, so the same bits) with no store waiting on the one before.
void faceAverageNormalsByPosition(ModelSlot& m, SkinningScratch& scratch, std::uint32_t& nextStamp) {
    const int positions = positionCountOf(m);
    const int faceCount = faceCountOf(m);
    const PositionFaces& pf = positionFacesOf(m, scratch, nextStamp);
    if (static_cast<int>(scratch.faceNormals.size()) < faceCount) scratch.faceNormals.resize(faceCount);
    Vec3* normals = scratch.faceNormals.data();
    forEachFaceNormal(
        m.faces.data(), faceCount, m.skinnedPositions.data(), positions, [](int) { return true; },
        [&](Face& face, int f, const Vec3& normal) {
            face.normal = normal;
            normals[f] = normal;
        });
    Vec3* smooth = m.smoothNormals.data();
    const std::int32_t* start = pf.start.data();
    const std::int32_t* faceOf = pf.faceOf.data();
    for (int p = 0; p < positions; ++p) {
        float x = 0, y = 0, z = 0;
        const std::int32_t first = start[p], last = start[p + 1];
        for (std::int32_t i = first; i < last; ++i) {
            const Vec3& n = normals[faceOf[i]];
            x += n.x, y += n.y, z += n.z;
        }
        // A sum of two or more faces is divided by its count; one face's normal or none stays as it is.
        const int count = last - first;
        const float d = count >= 2 ? static_cast<float>(count) : 1.0f;
        smooth[p] = Vec3{x / d, y / d, z / d};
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

template <SingleBoneRule rule>
void skinPositionsWith(ModelSlot& m, const PoseWorkingSet& pose, const std::uint8_t* mask) {
    const int positions = positionCountOf(m);
    const int bones = boneLimit(m.boneCount);
    const Vec3* rest = m.positions.data();
    Vec3* out = m.skinnedPositions.data();
    if (static_cast<int>(m.weights.size()) >= positions) {
        VertexWeight* weights = m.weights.data();
        for (int k = 0; k < positions; ++k) {
            if (mask && !mask[k]) continue;
            out[k] = skinPointWith<rule>(rest[k], weights[k], bones, pose);
        }
        return;
    }
    for (int k = 0; k < positions; ++k) {
        if (mask && !mask[k]) continue;
        VertexWeight none;
        out[k] = skinPointWith<rule>(rest[k], none, bones, pose);
    }
}

void skinAllPositions(ModelSlot& m, const PoseWorkingSet& pose, SingleBoneRule rule, const std::uint8_t* mask) {
    if (rule == SingleBoneRule::Primary) skinPositionsWith<SingleBoneRule::Primary>(m, pose, mask);
    else skinPositionsWith<SingleBoneRule::PrimaryOnlyAtOne>(m, pose, mask);
}

void normalsForTypes01(ModelSlot& m, const PoseWorkingSet& pose, SkinningScratch& scratch, std::uint32_t& nextStamp) {
    if (m.deformationEnabled != 1) return;
    if (m.deformationMethod == 0 && m.slotIndex >= 0 && m.slotIndex < kModelSlotCount)
        faceAverageNormalsByPosition(m, scratch, nextStamp);
    else if (m.deformationMethod == 0) faceAverageNormals(m, scratch, nullptr, nullptr);
    else if (m.deformationMethod == 1) rotateNormals(m, pose, nullptr);
}

// One corner's position (and normal) into its buffer vertex; a corner whose position names no entry
// leaves its vertex as it was.
template <bool normals>
inline void writeBufferCorner(std::uint8_t* v, std::int32_t p, int positions, const Vec3* skinned, const Vec3* smooth) {
    if (static_cast<std::uint32_t>(p) >= static_cast<std::uint32_t>(positions)) return;
    std::memcpy(v, &skinned[p], 12);
    if constexpr (normals) std::memcpy(v + 12, &smooth[p], 12);
}

template <bool normals>
void writeType1Group(const ModelSlot& m, int g, std::uint8_t* bytes, int capacity) {
    const int positions = positionCountOf(m);
    const int faceCount = faceCountOf(m);
    const Face* faces = m.faces.data();
    const Vec3* skinned = m.skinnedPositions.data();
    const Vec3* smooth = m.smoothNormals.data();
    constexpr int kPrefetchAhead = 24;
    int next = 0;
    for (int f = 0; f < faceCount && next < capacity; ++f) {
        const Face& face = faces[f];
        if (f + kPrefetchAhead < faceCount) __builtin_prefetch(faces + f + kPrefetchAhead);
        const int corners = cornerCountOf(face);
        if (face.group != g || corners < 3) continue;
        for (int t = 0; t + 2 < corners && next < capacity; ++t) {
            const int tri[3] = {0, t + 1, t + 2};
            for (int k = 0; k < 3 && next < capacity; ++k) {
                std::uint8_t* v = bytes + static_cast<std::size_t>(next++) * kStrideType12;
                writeBufferCorner<normals>(v, face.corners[tri[k]].position, positions, skinned, smooth);
            }
        }
    }
}

// Rewrites positions (and normals) of the type-1 group buffers in the order they were filled.
void writeType1Buffers(ModelSlot& m, ModelRuntime& rt) {
    const bool normals = m.deformationEnabled == 1;
    for (int g = 0; g < groupCountOf(m); ++g) {
        gfx::VertexBuffer* vb = rt.vertexBuffers[g];
        if (rt.groupCounts[g] <= 0 || !vb) continue;
        auto* bytes = static_cast<std::uint8_t*>(vb->Lock());
        if (!bytes) continue;
        const int capacity = std::min<int>(rt.groupCounts[g], static_cast<int>(vb->size() / kStrideType12));
        if (normals) writeType1Group<true>(m, g, bytes, capacity);
        else writeType1Group<false>(m, g, bytes, capacity);
        vb->Unlock();
    }
}

void skinType2(ModelSlot& m, ModelRuntime& rt) {
    WeldedVertexSet* set = rt.weldedSet.get();
    if (!set || !set->hasSkinnedPositions) return;
    const int n = set->vertexCount;
    const int bones = boneLimit(m.boneCount);
    // The shared buffer takes each position as it is skinned (one walk, while the point is at hand).
    gfx::VertexBuffer* vb = rt.groupCounts[0] >= 1 ? rt.vertexBuffers[0] : nullptr;
    auto* bytes = vb ? static_cast<std::uint8_t*>(vb->Lock()) : nullptr;
    const int capacity = bytes ? std::min<int>(n, static_cast<int>(vb->size() / kStrideType12)) : 0;
    const Vec3* rest = set->positions.data();
    VertexWeight* weights = set->weights.data();
    Vec3* out = set->skinnedPositions.data();
    int i = 0;
    for (; i < capacity; ++i) {
        out[i] = skinPointWith<SingleBoneRule::Primary>(rest[i], weights[i], bones, rt.pose);
        std::memcpy(bytes + static_cast<std::size_t>(i) * kStrideType12, &out[i], 12);
    }
    for (; i < n; ++i) out[i] = skinPointWith<SingleBoneRule::Primary>(rest[i], weights[i], bones, rt.pose);
    if (bytes) vb->Unlock();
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

bool skinOne(ModelSlot& m, ModelRuntime& rt, SkinningScratch& scratch, std::uint32_t& nextStamp) {
    if (m.animated != 1) return false;
    ensureSkinnedArrays(m, positionCountOf(m));
    switch (m.shadingType) {
        case ShadingType::Expanded:
            skinAllPositions(m, rt.pose, SingleBoneRule::PrimaryOnlyAtOne, nullptr);
            normalsForTypes01(m, rt.pose, scratch, nextStamp);
            return true;
        case ShadingType::GroupBuffers:
            skinAllPositions(m, rt.pose, SingleBoneRule::PrimaryOnlyAtOne, nullptr);
            normalsForTypes01(m, rt.pose, scratch, nextStamp);
            writeType1Buffers(m, rt);
            return true;
        case ShadingType::Welded: skinType2(m, rt); return true;
        case ShadingType::BonePairs: skinType3(m, rt, scratch); return true;
        case ShadingType::EffectSkinned:
            if (rt.skinTypeFourOnProcessor != 1) return false;  // skinned by the vertex shader
            skinAllPositions(m, rt.pose, SingleBoneRule::PrimaryOnlyAtOne, nullptr);
            normalsForTypes01(m, rt.pose, scratch, nextStamp);
            return true;
        case ShadingType::NormalMapTeapot:
        case ShadingType::NormalMapGround:
        case ShadingType::Displaced: return false;  // not animated
    }
    return false;
}

}  // namespace

Vec3 skinPoint(const Vec3& v, VertexWeight& weight, int boneCount, const PoseWorkingSet& pose, SingleBoneRule rule) {
    return rule == SingleBoneRule::Primary ? skinPointWith<SingleBoneRule::Primary>(v, weight, boneLimit(boneCount), pose)
                                           : skinPointWith<SingleBoneRule::PrimaryOnlyAtOne>(v, weight, boneLimit(boneCount), pose);
}

bool skinModel(EngineContext& engine, int slot) {
    EngineState& st = engine.state();
    if (slot < 0 || slot >= kModelSlotCount || !st.modelSlots[slot] || !st.modelRuntimes[slot]) return false;
    if (!st.skinningScratch) st.skinningScratch = std::make_unique<SkinningScratch>();
    return skinOne(*st.modelSlots[slot], *st.modelRuntimes[slot], static_cast<SkinningScratch&>(*st.skinningScratch),
                   st.nextCacheStamp);
}

void skinModels(EngineContext& engine) {
    for (int slot = 0; slot < kModelSlotCount; ++slot) skinModel(engine, slot);
    // The faces of each position kept for a slot whose model has gone are let go.
    EngineState& st = engine.state();
    if (!st.skinningScratch) return;
    auto& kept = static_cast<SkinningScratch&>(*st.skinningScratch).positionFaces;
    for (int slot = 0; slot < kModelSlotCount; ++slot)
        if (kept[slot] && kept[slot]->model != st.modelSlots[slot].get()) kept[slot].reset();
}

}  // namespace qv
