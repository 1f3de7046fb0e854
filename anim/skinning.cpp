#include "anim/skinning.h"

#include <cmath>
#include <algorithm>
#include <cstring>
#include <thread>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

#include "anim/device_buffers.h"
#include "base/process/worker_group.h"
#include "base/math/matrix_ops.h"
#include "world/unit_normals.h"
#include "anim/model_pools.h"
#include "world/context.h"
#include "world/engine_state.h"
#include "base/gfx/resources.h"
#include "base/process/usable_cores.h"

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

#if defined(__SSE2__)
// boneTransform with x, y and z in the lanes of one vector: each lane the same operations in the same
// order (there is no fused multiply-add in these instructions), so the same bits. Lane 3 is dropped.
inline __m128 boneTransformLanes(__m128 v, int bone, const PoseWorkingSet& pose) {
    const float* j = pose.bindMatrices[bone].m;
    const float* m = pose.skinMatrices[bone].m;
    const __m128 d = _mm_sub_ps(v, _mm_loadu_ps(j + 12));
    const __m128 x = _mm_shuffle_ps(d, d, 0x00), y = _mm_shuffle_ps(d, d, 0x55), z = _mm_shuffle_ps(d, d, 0xAA);
    const __m128 xy = _mm_add_ps(_mm_mul_ps(x, _mm_loadu_ps(m)), _mm_mul_ps(y, _mm_loadu_ps(m + 4)));
    return _mm_add_ps(_mm_add_ps(xy, _mm_mul_ps(z, _mm_loadu_ps(m + 8))), _mm_loadu_ps(m + 12));
}

// skinPointWith on the lanes, stored into `out` (12 bytes, nothing past it).
template <SingleBoneRule rule>
inline void skinPointInto(Vec3& out, const Vec3& rest, VertexWeight& weight, int bones, const PoseWorkingSet& pose) {
    const __m128 v = _mm_setr_ps(rest.x, rest.y, rest.z, 0.0f);
    const float w = weight.primaryWeight;
    __m128 p;
    if (w > 0.0f && w < 1.0f) {
        if (weight.primaryBone >= bones) weight.primaryBone = 0;
        if (weight.secondaryBone >= bones) weight.secondaryBone = 0;
        const __m128 p0 = boneTransformLanes(v, weight.primaryBone, pose);
        const __m128 p1 = boneTransformLanes(v, weight.secondaryBone, pose);
        p = _mm_add_ps(p0, _mm_mul_ps(_mm_set1_ps(1.0f - w), _mm_sub_ps(p1, p0)));
    } else {
        if (weight.primaryBone >= bones) weight.primaryBone = 0;
        int b = weight.primaryBone;
        if (rule == SingleBoneRule::PrimaryOnlyAtOne && w != 1.0f) b = weight.secondaryBone < bones ? weight.secondaryBone : 0;
        p = boneTransformLanes(v, b, pose);
    }
    _mm_storel_pi(reinterpret_cast<__m64*>(&out.x), p);
    _mm_store_ss(&out.z, _mm_movehl_ps(p, p));
}
#else
template <SingleBoneRule rule>
inline void skinPointInto(Vec3& out, const Vec3& rest, VertexWeight& weight, int bones, const PoseWorkingSet& pose) {
    out = skinPointWith<rule>(rest, weight, bones, pose);
}
#endif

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
void faceAverageNormals(ModelSlot& m, NormalScratch& scratch, const std::uint8_t* faceMask,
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

#if defined(__SSE2__)
// Four faces' cross products (x, y, z in lanes, lane 3 unused) as three vectors of x, y and z.
inline void transposeInto(__m128 a, __m128 b, __m128 c, __m128 d, __m128& x, __m128& y, __m128& z) {
    const __m128 ab0 = _mm_unpacklo_ps(a, b), cd0 = _mm_unpacklo_ps(c, d);  // ax bx ay by, cx dx cy dy
    const __m128 ab1 = _mm_unpackhi_ps(a, b), cd1 = _mm_unpackhi_ps(c, d);  // az bz .., cz dz ..
    x = _mm_movelh_ps(ab0, cd0);
    y = _mm_movehl_ps(cd0, ab0);
    z = _mm_movelh_ps(ab1, cd1);
}

// Edge vectors p1 - p0 and p2 - p1 of a face from the padded positions (the last entry is the origin
// that a corner outside the pool reads).
inline void edgesOf(const Face& face, const Vec4* lanes, std::uint32_t limit, __m128& e1, __m128& e2) {
    auto at = [&](std::int32_t p) {
        const std::uint32_t q = static_cast<std::uint32_t>(p);
        return _mm_loadu_ps(&lanes[q < limit ? q : limit].x);
    };
    const __m128 p0 = at(face.corners[0].position), p1 = at(face.corners[1].position), p2 = at(face.corners[2].position);
    e1 = _mm_sub_ps(p1, p0);
    e2 = _mm_sub_ps(p2, p1);
}

// The unit normals of faces f .. f + 3 (as forEachFaceNormal makes them: the same products, sums,
// square roots and divisions, lane by lane), into the padded face normals and into the faces that
// have three corners or more.
inline void fourFaceNormals(Face* faces, int f, const Vec4* lanes, std::uint32_t limit, Vec4* normals) {
    __m128 e1[4], e2[4];
    for (int i = 0; i < 4; ++i) edgesOf(faces[f + i], lanes, limit, e1[i], e2[i]);
    __m128 ax, ay, az, bx, by, bz;
    transposeInto(e1[0], e1[1], e1[2], e1[3], ax, ay, az);
    transposeInto(e2[0], e2[1], e2[2], e2[3], bx, by, bz);
    const __m128 nx = _mm_sub_ps(_mm_mul_ps(ay, bz), _mm_mul_ps(az, by));
    const __m128 ny = _mm_sub_ps(_mm_mul_ps(az, bx), _mm_mul_ps(ax, bz));
    const __m128 nz = _mm_sub_ps(_mm_mul_ps(ax, by), _mm_mul_ps(ay, bx));
    const __m128 len = _mm_sqrt_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(nx, nx), _mm_mul_ps(ny, ny)), _mm_mul_ps(nz, nz)));
    const __m128 keep = _mm_cmpgt_ps(len, _mm_setzero_ps());
    const __m128 ux = _mm_and_ps(keep, _mm_div_ps(nx, len));
    const __m128 uy = _mm_and_ps(keep, _mm_div_ps(ny, len));
    const __m128 uz = _mm_and_ps(keep, _mm_div_ps(nz, len));
    // Back to one vector a face (x, y, z, 0).
    const __m128 xy0 = _mm_unpacklo_ps(ux, uy), xy1 = _mm_unpackhi_ps(ux, uy);  // x0 y0 x1 y1, x2 y2 x3 y3
    const __m128 z0 = _mm_unpacklo_ps(uz, _mm_setzero_ps()), z1 = _mm_unpackhi_ps(uz, _mm_setzero_ps());
    const __m128 n[4] = {_mm_movelh_ps(xy0, z0), _mm_movehl_ps(z0, xy0), _mm_movelh_ps(xy1, z1), _mm_movehl_ps(z1, xy1)};
    for (int i = 0; i < 4; ++i) {
        _mm_storeu_ps(&normals[f + i].x, n[i]);
        Face& face = faces[f + i];
        if (cornerCountOf(face) < 3) continue;
        _mm_storel_pi(reinterpret_cast<__m64*>(&face.normal.x), n[i]);
        _mm_store_ss(&face.normal.z, _mm_movehl_ps(n[i], n[i]));
    }
}
#endif

// Face-average normals of a whole model (no masks), as faceAverageNormals makes them: every face normal
// first, then each position gathers its faces' normals in face order (the same additions in the same
// order as adding each face to its corners, so the same bits) with no store waiting on the one before.
void faceAverageNormalsByPosition(ModelSlot& m, SkinningScratch& kept, NormalScratch& scratch,
                                  std::uint32_t& nextStamp) {
    const int positions = positionCountOf(m);
    const int faceCount = faceCountOf(m);
    const PositionFaces& pf = positionFacesOf(m, kept, nextStamp);
    if (static_cast<int>(scratch.faceNormals.size()) < faceCount) scratch.faceNormals.resize(faceCount);
    Vec4* normals = scratch.faceNormals.data();
    Face* faces = m.faces.data();
    int f = 0;
#if defined(__SSE2__)
    // The positions padded to four floats, with the origin after them.
    if (static_cast<int>(scratch.positionLanes.size()) < positions + 1) scratch.positionLanes.resize(positions + 1);
    Vec4* lanes = scratch.positionLanes.data();
    const Vec3* skinned = m.skinnedPositions.data();
    for (int p = 0; p < positions; ++p) lanes[p] = Vec4{skinned[p].x, skinned[p].y, skinned[p].z, 0.0f};
    lanes[positions] = Vec4{};
    constexpr int kPrefetchAhead = 24;  // faces: a few cache lines ahead of the walk
    for (; f + 4 <= faceCount; f += 4) {
        if (f + kPrefetchAhead < faceCount) __builtin_prefetch(faces + f + kPrefetchAhead, 1);
        fourFaceNormals(faces, f, lanes, static_cast<std::uint32_t>(positions), normals);
    }
#endif
    // The last faces (and every face without the vector instructions) one batch at a time.
    forEachFaceNormal(
        faces + f, faceCount - f, m.skinnedPositions.data(), positions, [](int) { return true; },
        [&](Face& face, int i, const Vec3& normal) {
            face.normal = normal;
            normals[f + i] = Vec4{normal.x, normal.y, normal.z, 0.0f};
        });
    Vec3* smooth = m.smoothNormals.data();
    const std::int32_t* start = pf.start.data();
    const std::int32_t* faceOf = pf.faceOf.data();
    for (int p = 0; p < positions; ++p) {
        const std::int32_t first = start[p], last = start[p + 1];
        // A sum of two or more faces is divided by its count; one face's normal or none stays as it is.
        const int count = last - first;
        const float d = count >= 2 ? static_cast<float>(count) : 1.0f;
#if defined(__SSE2__)
        __m128 sum = _mm_setzero_ps();
        for (std::int32_t i = first; i < last; ++i) sum = _mm_add_ps(sum, _mm_loadu_ps(&normals[faceOf[i]].x));
        const __m128 q = _mm_div_ps(sum, _mm_set1_ps(d));
        _mm_storel_pi(reinterpret_cast<__m64*>(&smooth[p].x), q);
        _mm_store_ss(&smooth[p].z, _mm_movehl_ps(q, q));
#else
        float x = 0, y = 0, z = 0;
        for (std::int32_t i = first; i < last; ++i) {
            const Vec4& n = normals[faceOf[i]];
            x += n.x, y += n.y, z += n.z;
        }
        smooth[p] = Vec3{x / d, y / d, z / d};
#endif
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
            skinPointInto<rule>(out[k], rest[k], weights[k], bones, pose);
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

void normalsForTypes01(ModelSlot& m, const PoseWorkingSet& pose, SkinningScratch& kept, NormalScratch& scratch,
                       std::uint32_t& nextStamp) {
    if (m.deformationEnabled != 1) return;
    if (m.deformationMethod == 0 && m.slotIndex >= 0 && m.slotIndex < kModelSlotCount)
        faceAverageNormalsByPosition(m, kept, scratch, nextStamp);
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
        skinPointInto<SingleBoneRule::Primary>(out[i], rest[i], weights[i], bones, rt.pose);
        std::memcpy(bytes + static_cast<std::size_t>(i) * kStrideType12, &out[i], 12);
    }
    for (; i < n; ++i) skinPointInto<SingleBoneRule::Primary>(out[i], rest[i], weights[i], bones, rt.pose);
    if (bytes) vb->Unlock();
}

void skinType3(ModelSlot& m, ModelRuntime& rt, NormalScratch& scratch) {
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

bool skinOne(ModelSlot& m, ModelRuntime& rt, SkinningScratch& kept, NormalScratch& scratch, std::uint32_t& nextStamp) {
    if (m.animated != 1) return false;
    ensureSkinnedArrays(m, positionCountOf(m));
    switch (m.shadingType) {
        case ShadingType::Expanded:
            skinAllPositions(m, rt.pose, SingleBoneRule::PrimaryOnlyAtOne, nullptr);
            normalsForTypes01(m, rt.pose, kept, scratch, nextStamp);
            return true;
        case ShadingType::GroupBuffers:
            skinAllPositions(m, rt.pose, SingleBoneRule::PrimaryOnlyAtOne, nullptr);
            normalsForTypes01(m, rt.pose, kept, scratch, nextStamp);
            writeType1Buffers(m, rt);
            return true;
        case ShadingType::Welded: skinType2(m, rt); return true;
        case ShadingType::BonePairs: skinType3(m, rt, scratch); return true;
        case ShadingType::EffectSkinned:
            if (rt.skinTypeFourOnProcessor != 1) return false;  // skinned by the vertex shader
            skinAllPositions(m, rt.pose, SingleBoneRule::PrimaryOnlyAtOne, nullptr);
            normalsForTypes01(m, rt.pose, kept, scratch, nextStamp);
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

SkinningScratch::SkinningScratch() : cores(usableCoreCount()) {}
SkinningScratch::~SkinningScratch() = default;

namespace {

SkinningScratch& skinningScratchOf(EngineState& st) {
    if (!st.skinningScratch) st.skinningScratch = std::make_unique<SkinningScratch>();
    return static_cast<SkinningScratch&>(*st.skinningScratch);
}

// A model whose skinning reads and writes nothing but its own records and scratch (no device buffer),
// so it may be skinned on another thread.
bool skinnedOnItsOwn(const ModelSlot& m, const ModelRuntime& rt, int slot) {
    if (m.animated != 1 || m.slotIndex != slot) return false;
    return m.shadingType == ShadingType::Expanded ||
           (m.shadingType == ShadingType::EffectSkinned && rt.skinTypeFourOnProcessor == 1);
}

// Whether skinOne keeps the faces of each position for this model (and so gives it a cache stamp).
bool keepsPositionFaces(const ModelSlot& m, const ModelRuntime& rt) {
    if (m.animated != 1 || m.deformationEnabled != 1 || m.deformationMethod != 0) return false;
    if (m.slotIndex < 0 || m.slotIndex >= kModelSlotCount) return false;
    return m.shadingType == ShadingType::Expanded || m.shadingType == ShadingType::GroupBuffers ||
           (m.shadingType == ShadingType::EffectSkinned && rt.skinTypeFourOnProcessor == 1);
}

// Below this many faces in all, a frame's models are skinned on this thread: waking the others would
// cost more than it saves.
constexpr long kFacesWorthSharing = 16384;
constexpr int kMostHelpers = 3;

// Helper threads for this frame (0: none), made or remade to that number.
WorkerGroup* workersFor(SkinningScratch& scratch, int items, long work, long workWorthSharing) {
    if (items < 2 || work < workWorthSharing || scratch.threadLimit == 0 || scratch.threadLimit == 1) return nullptr;
    const unsigned hardware = scratch.cores;
    if (hardware <= 1) return nullptr;
    int helpers = std::min<int>(kMostHelpers, static_cast<int>(hardware) - 1);
    if (scratch.threadLimit > 1) helpers = scratch.threadLimit - 1;
    if (!scratch.workers || scratch.workers->requestedHelpers() != helpers) {
        scratch.workers.reset();
        scratch.workers = std::make_unique<WorkerGroup>(helpers);
        scratch.workerNormals.resize(static_cast<std::size_t>(scratch.workers->participants()));
    }
    return scratch.workers->participants() > 1 ? scratch.workers.get() : nullptr;
}

}  // namespace

WorkerGroup* animationWorkers(EngineContext& engine, int items, long work, long workWorthSharing) {
    return workersFor(skinningScratchOf(engine.state()), items, work, workWorthSharing);
}

void setSkinningThreads(EngineContext& engine, int threads) {
    skinningScratchOf(engine.state()).threadLimit = threads < 0 ? -1 : threads;
}

bool skinModel(EngineContext& engine, int slot) {
    EngineState& st = engine.state();
    if (slot < 0 || slot >= kModelSlotCount || !st.modelSlots[slot] || !st.modelRuntimes[slot]) return false;
    SkinningScratch& scratch = skinningScratchOf(st);
    return skinOne(*st.modelSlots[slot], *st.modelRuntimes[slot], scratch, scratch.normals, st.nextCacheStamp);
}

void skinModels(EngineContext& engine) {
    EngineState& st = engine.state();
    SkinningScratch& scratch = skinningScratchOf(st);
    // The models that may go to other threads, and the stamps every kept model would get in slot order.
    int shared[kModelSlotCount];
    int sharedCount = 0;
    long sharedFaces = 0;
    for (int slot = 0; slot < kModelSlotCount; ++slot) {
        ModelSlot* m = st.modelSlots[slot].get();
        const ModelRuntime* rt = st.modelRuntimes[slot].get();
        if (!m || !rt) continue;
        if (keepsPositionFaces(*m, *rt)) cacheStampOf(*m, st.nextCacheStamp);
        if (skinnedOnItsOwn(*m, *rt, slot)) {
            shared[sharedCount++] = slot;
            sharedFaces += faceCountOf(*m);
        }
    }
    WorkerGroup* workers = workersFor(scratch, sharedCount, sharedFaces, kFacesWorthSharing);
    if (workers) {
        // Each participant its own scratch; the stamps are given, so nextCacheStamp is only read.
        workers->run(sharedCount, [&](int item, int participant) {
            const int slot = shared[item];
            NormalScratch& normals = participant == 0 ? scratch.normals : scratch.workerNormals[participant];
            skinOne(*st.modelSlots[slot], *st.modelRuntimes[slot], scratch, normals, st.nextCacheStamp);
        });
    }
    for (int slot = 0, next = 0; slot < kModelSlotCount; ++slot) {
        if (workers && next < sharedCount && shared[next] == slot) {
            ++next;
            continue;
        }
        skinModel(engine, slot);
    }
    // The faces of each position kept for a slot whose model has gone are let go.
    auto& kept = scratch.positionFaces;
    for (int slot = 0; slot < kModelSlotCount; ++slot)
        if (kept[slot] && kept[slot]->model != st.modelSlots[slot].get()) kept[slot].reset();
}

}  // namespace qv
