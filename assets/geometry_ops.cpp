#include "assets/geometry_ops.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <unordered_map>
#include <vector>

#include <immintrin.h>

#include "world/model_slot.h"
#include "base/math/vector_ops.h"
#include "assets/slot_operations.h"
#include "world/context.h"
#include "world/engine_state.h"
#include "base/process/cpu_features.h"
#include "base/process/run_parts.h"
#include "base/process/usable_cores.h"

namespace qv {

namespace {

bool inPool(std::int32_t index, std::int32_t count, std::size_t stored) {
    return index >= 0 && index < count && static_cast<std::size_t>(index) < stored;
}


// Key for exact comparison of float tuples: -0 and +0 compare equal, so they share a key; a tuple with
// a NaN equals nothing, not even itself, and is never entered.
template <std::size_t N>
struct ExactKey {
    std::uint32_t bits[N];
    bool operator==(const ExactKey& o) const { return std::memcmp(bits, o.bits, sizeof bits) == 0; }
};
template <std::size_t N>
struct ExactKeyHash {
    std::size_t operator()(const ExactKey<N>& k) const {
        std::uint64_t h = 1469598103934665603ull;
        for (std::uint32_t b : k.bits) h = (h ^ b) * 1099511628211ull;
        // FNV-1a in 64 bits; a 32-bit size_t (WebAssembly's) takes the high half folded in.
        return sizeof(std::size_t) >= sizeof h ? static_cast<std::size_t>(h) : static_cast<std::size_t>(h ^ (h >> 32));
    }
};
template <std::size_t N>
bool makeKey(const float (&values)[N], ExactKey<N>& key) {
    for (std::size_t i = 0; i < N; ++i) {
        if (std::isnan(values[i])) return false;
        const float v = values[i] == 0.0f ? 0.0f : values[i];
        std::memcpy(&key.bits[i], &v, 4);
    }
    return true;
}

// Appends values to a pool unless an exactly equal entry exists; returns the entry's index.
template <std::size_t N, typename Pool, typename Value>
std::int32_t findOrAppend(std::unordered_map<ExactKey<N>, std::int32_t, ExactKeyHash<N>>& index, Pool& pool,
                          std::int32_t& count, const Value& value, const float (&values)[N], bool& appended) {
    ExactKey<N> key;
    const bool hashable = makeKey(values, key);
    if (hashable) {
        auto it = index.find(key);
        if (it != index.end()) {
            appended = false;
            return it->second;
        }
    }
    if (pool.size() < static_cast<std::size_t>(count) + 1) pool.resize(static_cast<std::size_t>(count) + 1);
    pool[count] = value;
    if (hashable) index.emplace(key, count);
    appended = true;
    return count++;
}


// The wide vectors are only ever used inside functions built for the wide registers. clang checks
// their calls before it inlines them into such a function and refuses them, so a clang build (the
// fuzzers') searches four bones at a time: the same bones either way.
#if !defined(__clang__)
#define QV_WIDE_BONE_SEARCH 1
#endif
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wpsabi"
#endif
typedef float F4 __attribute__((vector_size(16)));
typedef std::int32_t I4 __attribute__((vector_size(16)));
typedef float F8 __attribute__((vector_size(32)));
typedef std::int32_t I8 __attribute__((vector_size(32)));

// Helpers of the search below; always inlined, so they take the registers of the function they are in.
template <typename F, typename I>
__attribute__((always_inline)) inline F absoluteOf(F v) {
    return reinterpret_cast<F>(reinterpret_cast<I>(v) & (I{} + 0x7FFFFFFF));
}
template <typename F, typename I>
__attribute__((always_inline)) inline F pick(I mask, F a, F b) {
    return reinterpret_cast<F>((reinterpret_cast<I>(a) & mask) | (reinterpret_cast<I>(b) & ~mask));
}
// L1 distances of a point to a block of centres, summed x, y, z in that order.
template <typename F, typename I>
__attribute__((always_inline)) inline F distancesTo(F px, F py, F pz, F cx, F cy, F cz) {
    return absoluteOf<F, I>(px - cx) + absoluteOf<F, I>(py - cy) + absoluteOf<F, I>(pz - cz);
}

// The larger of a and b lane by lane (a NaN in either gives b).
template <typename F, typename I>
__attribute__((always_inline)) inline F maxOf(F a, F b) {
    return a > b ? a : b;
}

// The L1 distance of two points is the largest of |u_j(a) - u_j(b)| over the four sums
// u = (x + y + z, x + y - z, x - y + z, x - y - z): the L1 ball is an octahedron, and boxes in these
// four coordinates bound it tightly from every direction, which boxes in x, y, z do not (a position far
// off along a diagonal is nearly as close to the corner of every box as to its nearest bone).
struct Diagonals {
    float u[4];
};
Diagonals diagonalsOf(const Vec3& p) {
    return {{(p.x + p.y) + p.z, (p.x + p.y) - p.z, (p.x - p.y) + p.z, (p.x - p.y) - p.z}};
}

// One bit per lane of a mask (lane j's bit is 1 << j); the smallest of lanes none of which is NaN; the
// lowest of integer lanes. The wide forms are inlined where the caller is built for the wide registers.
#if defined(QV_WIDE_BONE_SEARCH)
__attribute__((target("avx2"))) inline unsigned laneBits(I8 mask) {
    return static_cast<unsigned>(_mm256_movemask_ps(reinterpret_cast<__m256>(mask)));
}
#endif
__attribute__((always_inline)) inline unsigned laneBits(I4 mask) {
    return static_cast<unsigned>(_mm_movemask_ps(reinterpret_cast<__m128>(mask)));
}
#if defined(QV_WIDE_BONE_SEARCH)
__attribute__((target("avx2"))) inline float smallestLane(F8 v) {
    __m256 m = reinterpret_cast<__m256>(v);
    m = _mm256_min_ps(m, _mm256_permute2f128_ps(m, m, 1));
    m = _mm256_min_ps(m, _mm256_shuffle_ps(m, m, 0x4E));
    m = _mm256_min_ps(m, _mm256_shuffle_ps(m, m, 0xB1));
    return _mm256_cvtss_f32(m);
}
#endif
__attribute__((always_inline)) inline float smallestLane(F4 v) {
    __m128 m = reinterpret_cast<__m128>(v);
    m = _mm_min_ps(m, _mm_shuffle_ps(m, m, 0x4E));
    m = _mm_min_ps(m, _mm_shuffle_ps(m, m, 0xB1));
    return _mm_cvtss_f32(m);
}
#if defined(QV_WIDE_BONE_SEARCH)
__attribute__((target("avx2"))) inline int lowestLane(I8 v) {
    __m256i m = reinterpret_cast<__m256i>(v);
    m = _mm256_min_epi32(m, _mm256_permute2x128_si256(m, m, 1));
    m = _mm256_min_epi32(m, _mm256_shuffle_epi32(m, 0x4E));
    m = _mm256_min_epi32(m, _mm256_shuffle_epi32(m, 0xB1));
    return _mm256_cvtsi256_si32(m);
}
#endif
__attribute__((always_inline)) inline int lowestLane(I4 v) {
    return std::min(std::min(v[0], v[1]), std::min(v[2], v[3]));
}

// Puts the bones of ids[0..n) in an order where every run of W lies close together: the set is split
// at a multiple of W along its widest diagonal coordinate, again and again (equal values in bone order).
void orderSpatially(int* ids, int n, const Diagonals* at, int W) {
    if (n <= W) return;
    float lo[4], hi[4];
    for (int j = 0; j < 4; ++j) lo[j] = hi[j] = at[ids[0]].u[j];
    for (int i = 1; i < n; ++i)
        for (int j = 0; j < 4; ++j) {
            lo[j] = std::min(lo[j], at[ids[i]].u[j]);
            hi[j] = std::max(hi[j], at[ids[i]].u[j]);
        }
    int axis = 0;
    for (int j = 1; j < 4; ++j)
        if (hi[j] - lo[j] > hi[axis] - lo[axis]) axis = j;
    const int half = (n / 2 + W - 1) / W * W;
    std::nth_element(ids, ids + half, ids + n, [&](int a, int b) {
        return at[a].u[axis] < at[b].u[axis] || (at[a].u[axis] == at[b].u[axis] && a < b);
    });
    orderSpatially(ids, half, at, W);
    orderSpatially(ids + half, n - half, at, W);
}

// Binds every position marked for automatic binding to the nearest of the bone centres (bone 0 is
// never chosen; among equal distances the lower bone; nothing nearer than 99999.9 keeps bone 1), W
// bones at a time (F holds W floats, I W integers).
//
// The bones are gathered in groups of W that lie close together, each with its box in the diagonal
// coordinates. The distance from a position to a box there is no more than its distance to any bone in
// the box, up to the rounding of the sums, which a margin of many times that rounding covers. A group
// whose box lies farther, margin included, than a bone already known (the previous position's bone)
// or than 99999.9 holds no bone that could be chosen, nor tie with one, and is not searched; every
// group that is searched compares the same distances in the same arithmetic as a search of all bones.
template <typename F, typename I>
__attribute__((always_inline)) inline void nearestBones(const Vec3* positions, VertexWeight* weights, std::int32_t np,
                                                        const Vec3* centres, int bones) {
    constexpr int W = sizeof(F) / sizeof(float);
    constexpr int kMaxGroups = kMaxBones / W;
    constexpr int kBoxBlocks = kMaxGroups / W + 1;
    static_assert(kMaxBones % (W * W) == 0, "whole blocks of boxes");
    constexpr int kNone = 0x7FFFFFFF;
    constexpr float kNothingNearer = 99999.9f;
    // Far more than the few roundings of the diagonal sums, of the box distance and of the L1 distance.
    constexpr float kMargin = 1.0f / (1 << 20), kRelative = 1.0f + 1.0f / (1 << 17);
    const float far = std::numeric_limits<float>::infinity();
    // A bone with a centre that is not finite is at an infinite or NaN distance from everything.
    int ids[kMaxBones];
    Diagonals at[kMaxBones];
    int n = 0;
    float largest = 0;  // the largest |x| + |y| + |z| of a bone searched
    for (int b = 1; b < bones; ++b) {
        const Vec3& c = centres[b];
        if (!std::isfinite(c.x) || !std::isfinite(c.y) || !std::isfinite(c.z)) continue;
        at[b] = diagonalsOf(c);
        largest = std::max(largest, std::fabs(c.x) + std::fabs(c.y) + std::fabs(c.z));
        ids[n++] = b;
    }
    orderSpatially(ids, n, at, W);
    const int groups = (n + W - 1) / W;
    const int boxBlocks = (groups + W - 1) / W;
    F cx[kMaxGroups], cy[kMaxGroups], cz[kMaxGroups];
    I id[kMaxGroups];
    // Boxes side by side, W groups at a time; the padding boxes are empty (infinitely far).
    F lo[4][kBoxBlocks], hi[4][kBoxBlocks];
    for (int g = 0; g < boxBlocks * W; ++g) {
        float boxLo[4] = {far, far, far, far}, boxHi[4] = {-far, -far, -far, -far};
        for (int j = 0; j < W; ++j) {
            const int k = g * W + j;
            const bool real = k < n;
            const Vec3 c = real ? centres[ids[k]] : Vec3{far, far, far};
            cx[g][j] = c.x;
            cy[g][j] = c.y;
            cz[g][j] = c.z;
            id[g][j] = real ? ids[k] : kNone;
            if (!real) continue;  // the padding lies infinitely far away
            for (int a = 0; a < 4; ++a) {
                boxLo[a] = std::min(boxLo[a], at[ids[k]].u[a]);
                boxHi[a] = std::max(boxHi[a], at[ids[k]].u[a]);
            }
        }
        for (int a = 0; a < 4; ++a) {
            lo[a][g / W][g % W] = boxLo[a];
            hi[a][g / W][g % W] = boxHi[a];
        }
    }
    int previous = 0;  // the bone of the last position bound, 0 for none
    for (std::int32_t k = 0; k < np; ++k) {
        VertexWeight& w = weights[k];
        if (w.autoBind != 1) continue;
        const Vec3 p = positions[k];
        const Diagonals u = diagonalsOf(p);
        const F px = p.x - F{}, py = p.y - F{}, pz = p.z - F{};
        const F u0 = u.u[0] - F{}, u1 = u.u[1] - F{}, u2 = u.u[2] - F{}, u3 = u.u[3] - F{};
        // The previous position's bone bounds the search.
        float bound = kNothingNearer;
        if (previous > 0) {
            const Vec3& c = centres[previous];
            const float d = std::fabs(p.x - c.x) + std::fabs(p.y - c.y) + std::fabs(p.z - c.z);
            if (d < bound) bound = d;
        }
        // A box farther than this holds nothing at `bound` or nearer (NaN and infinities prune nothing).
        const float margin = (std::fabs(p.x) + std::fabs(p.y) + std::fabs(p.z) + largest) * kMargin;
        const F limit = ((bound + margin) * kRelative) - F{};
        // Each lane keeps the smallest distance it has seen (a NaN distance is never smaller) and the
        // lowest bone at it.
        F lanes = kNothingNearer - F{};
        I laneIds = I{} + kNone;
        for (int b = 0; b < boxBlocks; ++b) {
            const F gap = maxOf<F, I>(maxOf<F, I>(maxOf<F, I>(lo[0][b] - u0, u0 - hi[0][b]),
                                                  maxOf<F, I>(lo[1][b] - u1, u1 - hi[1][b])),
                                      maxOf<F, I>(maxOf<F, I>(lo[2][b] - u2, u2 - hi[2][b]),
                                                  maxOf<F, I>(lo[3][b] - u3, u3 - hi[3][b])));
            const unsigned pruned = laneBits(gap > limit);
            if (pruned == (1u << W) - 1) continue;
            for (int j = 0; j < W; ++j) {
                if (pruned & (1u << j)) continue;
                const int g = b * W + j;
                const F d = distancesTo<F, I>(px, py, pz, cx[g], cy[g], cz[g]);
                const I take = (d < lanes) | ((d == lanes) & (id[g] < laneIds));
                lanes = pick<F, I>(take, d, lanes);
                laneIds = (id[g] & take) | (laneIds & ~take);
            }
        }
        int best = 1;
        const float nearest = smallestLane(lanes);
        if (nearest < kNothingNearer) {
            best = lowestLane(pick<I, I>(lanes == nearest, laneIds, I{} + kNone));
            previous = best;
        }
        w.primaryBone = static_cast<std::uint16_t>(best);
        w.secondaryBone = 0;
        w.primaryWeight = 1.0f;
    }
}

#if defined(QV_WIDE_BONE_SEARCH)
__attribute__((target("avx2"))) void nearestBonesWide(const Vec3* positions, VertexWeight* weights, std::int32_t np,
                                                      const Vec3* centres, int bones) {
    nearestBones<F8, I8>(positions, weights, np, centres, bones);
}
#endif

void nearestBonesOfRange(const Vec3* positions, VertexWeight* weights, std::int32_t np, const Vec3* centres,
                         int bones) {
    // The centres side by side, eight bones at a time where the processor has the wide registers.
#if defined(QV_WIDE_BONE_SEARCH)
    if (cpuHasAvx2()) {
        nearestBonesWide(positions, weights, np, centres, bones);
        return;
    }
#endif
    nearestBones<F4, I4>(positions, weights, np, centres, bones);
}

// The positions in `threads` consecutive runs, all but the first on threads of this call. A position's
// bone depends on nothing but the position (the previous one only narrows the search), so any split
// gives the same bones.
void nearestBonesOf(const Vec3* positions, VertexWeight* weights, std::int32_t np, const Vec3* centres, int bones,
                    int threads) {
    threads = std::clamp(threads, 1, std::max(1, np));
    const std::int32_t run = np / threads;
    runParts(threads, [&](int t) {
        const std::int32_t begin = run * t, end = t + 1 == threads ? np : run * (t + 1);
        nearestBonesOfRange(positions + begin, weights + begin, end - begin, centres, bones);
    });
}

// Threads for binding `np` positions: one below the size where starting threads costs more than it saves.
int bindingThreads(std::int32_t np, int bones) {
    constexpr std::int32_t kPositionsPerThread = 8192;
    constexpr int kMostThreads = 3;
    if (bones < 3 || np < 2 * kPositionsPerThread) return 1;
    const int hardware = static_cast<int>(usableCoreCount());
    return std::clamp(std::min<int>(kMostThreads, np / kPositionsPerThread), 1, std::max(1, hardware));
}
}  // namespace

bool computeNormals(ModelSlot* model) {
    if (!model) return false;
    ModelSlot& m = *model;
    ++m.geometryRevision;  // face normals (and with displacement the normal pool) change in place
    const std::int32_t np = std::min<std::int32_t>(m.positionCount, static_cast<std::int32_t>(m.positions.size()));
    const std::int32_t nf = std::min<std::int32_t>(m.faceCount, static_cast<std::int32_t>(m.faces.size()));
    if (m.smoothNormals.size() < static_cast<std::size_t>(m.positionCount)) m.smoothNormals.resize(m.positionCount);
    std::vector<std::int32_t> counter(static_cast<std::size_t>(np), 0);
    Vec3* smooth = m.smoothNormals.data();
    const Vec3* positions = m.positions.data();
    for (std::int32_t k = 0; k < np; ++k) smooth[k] = Vec3{};
    auto valid = [np](std::int32_t p) { return static_cast<std::uint32_t>(p) < static_cast<std::uint32_t>(np); };
    // One sweep: each face's normal, then its share of the smooth normals of its corners' positions
    // (a face only ever adds its own normal, so this equals computing all normals first).
    for (std::int32_t f = 0; f < nf; ++f) {
        Face& face = m.faces[f];
        if (face.cornerCount <= 2) continue;
        const Corner* c = face.corners.data();
        if (valid(c[0].position) && valid(c[1].position) && valid(c[2].position)) {
            const Vec3 a = subtract(positions[c[1].position], positions[c[0].position]);
            const Vec3 b = subtract(positions[c[2].position], positions[c[1].position]);
            const Vec3 n{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
            const float length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
            // A degenerate face (collinear corners) gets a zero normal: it adds nothing to its positions.
            face.normal = length > 0 ? Vec3{n.x / length, n.y / length, n.z / length} : Vec3{};
        }
        const int corners = std::min<int>(face.cornerCount, 4);
        for (int k = 0; k < corners; ++k) {
            const std::int32_t p = c[k].position;
            if (!valid(p)) continue;
            smooth[p].x += face.normal.x;
            smooth[p].y += face.normal.y;
            smooth[p].z += face.normal.z;
            ++counter[p];
        }
    }
    for (std::int32_t k = 0; k < np; ++k) {
        if (counter[k] > 1) {
            const float c = static_cast<float>(counter[k]);
            smooth[k] = {smooth[k].x / c, smooth[k].y / c, smooth[k].z / c};
        }
    }

    if (m.shadingType == ShadingType::Displaced) {
        // One normal per distinct smooth normal; a corner takes the entry equal to its position's.
        std::unordered_map<ExactKey<3>, std::int32_t, ExactKeyHash<3>> index;
        m.normalCount = 0;
        for (std::int32_t f = 0; f < nf; ++f) {
            Face& face = m.faces[f];
            if (face.cornerCount <= 2) continue;
            for (int k = 0; k < face.cornerCount && k < 4; ++k) {
                Corner& corner = face.corners[k];
                if (!inPool(corner.position, np, m.smoothNormals.size())) continue;
                const Vec3& s = m.smoothNormals[corner.position];
                const float values[3] = {s.x, s.y, s.z};
                bool appended;
                corner.normal = findOrAppend<3>(index, m.normals, m.normalCount, s, values, appended);
            }
        }
    }
    return true;
}

bool bindVerticesToBones(ModelSlot* model, const ModelRuntime* runtime, int threads) {
    if (!model) return false;
    ModelSlot& m = *model;
    const int bones = std::clamp<std::int32_t>(m.boneCount, 0, kMaxBones);
    for (int i = 0; i < bones; ++i) {
        m.boneCentres[i] = runtime ? jointPosition(runtime->pose, i) : Vec3{};
        m.boneCentreCounts[i] = 1;
    }
    for (int j = 0; j < bones; ++j) {
        const std::int32_t parent = m.bones[j].parent;
        // Children of the root are not gathered into it.
        if (parent <= 0 || parent >= bones) continue;
        const Vec3 joint = runtime ? jointPosition(runtime->pose, j) : Vec3{};
        m.boneCentres[parent].x += joint.x;
        m.boneCentres[parent].y += joint.y;
        m.boneCentres[parent].z += joint.z;
        ++m.boneCentreCounts[parent];
    }
    for (int i = 0; i < bones; ++i) {
        const float c = static_cast<float>(m.boneCentreCounts[i]);
        m.boneCentres[i] = {m.boneCentres[i].x / c, m.boneCentres[i].y / c, m.boneCentres[i].z / c};
    }

    const std::int32_t np = std::min<std::int32_t>(m.positionCount, static_cast<std::int32_t>(
                                                                         std::min(m.positions.size(), m.weights.size())));
    nearestBonesOf(m.positions.data(), m.weights.data(), np, m.boneCentres.data(), bones,
                   threads > 0 ? threads : bindingThreads(np, bones));
    return true;
}

int bindingThreadCount(const ModelSlot& m) {
    const std::int32_t np = std::min<std::int32_t>(m.positionCount, static_cast<std::int32_t>(
                                                                        std::min(m.positions.size(), m.weights.size())));
    return bindingThreads(np, std::clamp<std::int32_t>(m.boneCount, 0, kMaxBones));
}

bool deleteFace(ModelSlot* model, int index) {
    if (!model || index < 0 || index >= model->faceCount || index >= static_cast<int>(model->faces.size())) return false;
    model->faces.erase(model->faces.begin() + index);
    --model->faceCount;
    ++model->geometryRevision;
    return true;
}

bool subdivideQuads(ModelSlot* model) {
    if (!model) return false;
    ModelSlot& m = *model;
    const std::int32_t nf = std::min<std::int32_t>(m.faceCount, static_cast<std::int32_t>(m.faces.size()));
    // Visiting each face once, appending its four quads and deleting it leaves the faces that stay
    // in their order, followed by the new quads in the order they were made.
    FaceArray kept, added;
    kept.reserve(static_cast<std::size_t>(nf));
    auto growTo = [](auto& pool, std::int32_t& count, std::int32_t needed) {
        if (pool.size() < static_cast<std::size_t>(needed)) pool.resize(static_cast<std::size_t>(needed));
        count = needed;
    };
    for (std::int32_t f = 0; f < nf; ++f) {
        const Face& face = m.faces[f];
        bool split = face.cornerCount != 3;
        const Corner* c = face.corners.data();
        for (int k = 0; split && k < 4; ++k) {
            split = inPool(c[k].position, m.positionCount, m.positions.size()) &&
                    inPool(c[k].normal, m.normalCount, m.normals.size()) &&
                    inPool(c[k].colour, m.colourCount, m.colours.size()) && inPool(c[k].uv, m.uvCount, m.uvs.size());
        }
        // Room for the result: the full capacity of a model.
        const std::int64_t facesAfter = static_cast<std::int64_t>(kept.size()) + added.size() + (nf - f) + 3;
        if (split && (facesAfter > kFullFaceCapacity || m.positionCount + 16 > kFullPoolCapacity ||
                      m.normalCount + 16 > kFullPoolCapacity || m.colourCount + 16 > kFullPoolCapacity ||
                      m.uvCount + 16 > kFullPoolCapacity))
            split = false;
        if (!split) {
            kept.push_back(face);
            continue;
        }
        Vec3 P[4];
        Vec2 T[4];
        for (int k = 0; k < 4; ++k) {
            P[k] = m.positions[c[k].position];
            T[k] = m.uvs[c[k].uv];
        }
        auto mid3 = [](const Vec3& a, const Vec3& b) { return Vec3{(a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2}; };
        auto mid2 = [](const Vec2& a, const Vec2& b) { return Vec2{(a.x + b.x) / 2, (a.y + b.y) / 2}; };
        const Vec3 C{(P[0].x + P[1].x + P[2].x + P[3].x) / 4, (P[0].y + P[1].y + P[2].y + P[3].y) / 4,
                     (P[0].z + P[1].z + P[2].z + P[3].z) / 4};
        const Vec2 TC{(T[0].x + T[1].x + T[2].x + T[3].x) / 4, (T[0].y + T[1].y + T[2].y + T[3].y) / 4};
        const Vec3 M01 = mid3(P[0], P[1]), M12 = mid3(P[1], P[2]), M23 = mid3(P[2], P[3]), M30 = mid3(P[3], P[0]);
        const Vec2 U01 = mid2(T[0], T[1]), U12 = mid2(T[1], T[2]), U23 = mid2(T[2], T[3]), U30 = mid2(T[3], T[0]);
        const Vec3 quadP[4][4] = {{P[0], M01, C, M30}, {M01, P[1], M12, C}, {C, M12, P[2], M23}, {M30, C, M23, P[3]}};
        const Vec2 quadT[4][4] = {{T[0], U01, TC, U30}, {U01, T[1], U12, TC}, {TC, U12, T[2], U23}, {U30, TC, U23, T[3]}};
        for (int q = 0; q < 4; ++q) {
            const Vec3 normal = m.normals[c[q].normal];
            const Vec4 colour = m.colours[c[q].colour];
            Face out;
            out.cornerCount = 4;
            out.group = 0;
            for (int k = 0; k < 4; ++k) {
                const std::int32_t p = m.positionCount, n = m.normalCount, col = m.colourCount, t = m.uvCount;
                growTo(m.positions, m.positionCount, p + 1);
                growTo(m.normals, m.normalCount, n + 1);
                growTo(m.colours, m.colourCount, col + 1);
                growTo(m.uvs, m.uvCount, t + 1);
                m.positions[p] = quadP[q][k];
                m.normals[n] = normal;
                m.colours[col] = colour;
                m.uvs[t] = quadT[q][k];
                out.corners[k] = Corner{p, n, col, t};
            }
            added.push_back(out);
        }
    }
    kept.insert(kept.end(), added.begin(), added.end());
    m.faces = std::move(kept);
    m.faceCount = static_cast<std::int32_t>(m.faces.size());
    // The per-position arrays follow the pool.
    if (m.weights.size() < static_cast<std::size_t>(m.positionCount)) {
        const std::size_t old = m.weights.size();
        m.weights.resize(m.positionCount);
        for (std::size_t i = old; i < m.weights.size(); ++i) m.weights[i].autoBind = m.fullCapacity ? 1 : 0;
    }
    if (m.skinnedPositions.size() < static_cast<std::size_t>(m.positionCount)) m.skinnedPositions.resize(m.positionCount);
    return computeNormals(model);
}

bool weld(EngineContext& engine, ModelSlot* model) {
    if (!model) return false;
    constexpr int kScratch = kModelSlotCount - 1;
    // A model held by the scratch slot itself cannot be welded through it.
    if (modelAt(engine, kScratch) == model) return false;
    const int source = model->slotIndex;
    if (modelAt(engine, source) != model) return false;
    engine.state().fullCapacityNext = true;
    const bool copied = copyModel(engine, source, kScratch);
    engine.state().fullCapacityNext = false;  // one-shot, even when the scratch slot was already there
    ModelSlot* copy = modelAt(engine, kScratch);
    if (!copied || !copy) return false;
    ModelSlot& m = *model;
    m.faceCount = 0;
    m.positionCount = 0;
    m.colourCount = 0;
    m.uvCount = 0;
    std::unordered_map<ExactKey<3>, std::int32_t, ExactKeyHash<3>> positions;
    std::unordered_map<ExactKey<4>, std::int32_t, ExactKeyHash<4>> colours;
    std::unordered_map<ExactKey<2>, std::int32_t, ExactKeyHash<2>> uvs;
    const std::int32_t nf = std::min<std::int32_t>(copy->faceCount, static_cast<std::int32_t>(copy->faces.size()));
    if (m.faces.size() < static_cast<std::size_t>(nf)) m.faces.resize(nf);
    for (std::int32_t f = 0; f < nf; ++f) {
        const Face& from = copy->faces[f];
        Face& to = m.faces[f];
        to.cornerCount = from.cornerCount;
        to.group = from.group;
        for (int k = 0; k < from.cornerCount && k < 4; ++k) {
            const Corner& c = from.corners[k];
            Corner& d = to.corners[k];
            if (inPool(c.position, copy->positionCount, copy->positions.size())) {
                const Vec3& p = copy->positions[c.position];
                const float values[3] = {p.x, p.y, p.z};
                bool appended;
                d.position = findOrAppend<3>(positions, m.positions, m.positionCount, p, values, appended);
                if (appended) {
                    if (m.weights.size() < static_cast<std::size_t>(m.positionCount)) m.weights.resize(m.positionCount);
                    if (static_cast<std::size_t>(c.position) < copy->weights.size())
                        m.weights[d.position] = copy->weights[c.position];
                }
            }
            if (inPool(c.colour, copy->colourCount, copy->colours.size())) {
                const Vec4& v = copy->colours[c.colour];
                const float values[4] = {v.x, v.y, v.z, v.w};
                bool appended;
                d.colour = findOrAppend<4>(colours, m.colours, m.colourCount, v, values, appended);
            }
            if (inPool(c.uv, copy->uvCount, copy->uvs.size())) {
                const Vec2& v = copy->uvs[c.uv];
                const float values[2] = {v.x, v.y};
                bool appended;
                d.uv = findOrAppend<2>(uvs, m.uvs, m.uvCount, v, values, appended);
            }
        }
    }
    m.faceCount = nf;
    computeNormals(model);
    releaseModel(engine, kScratch);
    return true;
}

}  // namespace qv
