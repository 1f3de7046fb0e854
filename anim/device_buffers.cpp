/*
 * Turns the faces of a model slot into vertex and index buffers laid out for its shading type.
 * rebuildDeviceBuffers is the way in: it consumes the rebuild flag, drops the old vertex buffers
 * and picks a builder. Welded and EffectSkinned first build a welded set in memory and copy it
 * into one vertex buffer shared by all groups, while BonePairs splits each group into sub-meshes
 * whose faces use one bone pair. Faces with three or more corners are cut into triangle fans, and
 * those with fewer are left out of the buffers. The sets in memory are built even without a
 * device.
 */
#include "anim/device_buffers.h"

#include <cstring>
#include <unordered_map>

#include "anim/displacement_build.h"
#include "anim/model_pools.h"
#include "world/context.h"
#include "world/engine_state.h"
#include "base/gfx/device.h"

namespace qv {

namespace {

constexpr float kInv255 = 0.003921569f;

// Takes the handle by reference and clears it, so a second call does nothing and no released
// pointer stays behind.
template <class T>
void releaseHandle(T*& handle) {
    if (handle) handle->Release();
    handle = nullptr;
}

void put(std::uint8_t* at, const void* value, std::size_t n) { std::memcpy(at, value, n); }

// Exact float comparison of position and UV, as the welding rule asks: -0 equals +0, and a value that is
// not a number equals nothing (such a corner always makes a new vertex).
struct WeldKey {
    // Comparing raw bits equals comparing floats here only because makeWeldKey has already turned
    // -0 into +0 and refused NaN.
    std::uint32_t bits[5];
    bool operator==(const WeldKey& o) const { return std::memcmp(bits, o.bits, sizeof bits) == 0; }
};
struct WeldKeyHash {
    std::size_t operator()(const WeldKey& k) const {
        std::uint64_t h = 1469598103934665603ull;
        for (std::uint32_t b : k.bits) h = (h ^ b) * 1099511628211ull;
        return static_cast<std::size_t>(h);
    }
};
bool makeWeldKey(const Vec3& p, const Vec2& uv, WeldKey& key) {
    const float v[5] = {p.x, p.y, p.z, uv.x, uv.y};
    for (int i = 0; i < 5; ++i) {
        // Only NaN differs from itself; without a key the corner is neither found nor remembered.
        if (v[i] != v[i]) return false;
        const float f = v[i] == 0.0f ? 0.0f : v[i];
        std::memcpy(&key.bits[i], &f, 4);
    }
    return true;
}

using WeldIndex = std::unordered_map<WeldKey, std::int32_t, WeldKeyHash>;

// The first vertex with this position and UV, or -1.
std::int32_t findWelded(const WeldIndex& index, const Vec3& p, const Vec2& uv) {
    WeldKey key;
    if (!makeWeldKey(p, uv, key)) return -1;
    const auto it = index.find(key);
    return it == index.end() ? -1 : it->second;
}
void rememberWelded(WeldIndex& index, const Vec3& p, const Vec2& uv, std::int32_t vertex) {
    WeldKey key;
    if (makeWeldKey(p, uv, key)) index.emplace(key, vertex);
}

VertexWeight weightOf(const ModelSlot& m, std::int32_t position) {
    return poolAt(m.weights, m.positionCount, position);
}

// A triangle gives 3 indices and a quad 6. Faces need at least 3 corners, which the builders
// ensure before they store one; a single corner would subtract 3.
int fanIndexCount(const std::vector<IndexedFace>& faces) {
    int n = 0;
    for (const IndexedFace& f : faces) n += 3 * (f.cornerCount - 2);
    return n;
}

// Writes the fan triangles (0, t + 1, t + 2) of the faces as indices of the buffer's width.
template <class Index>
int writeFanIndices(void* bits, int capacity, const std::vector<IndexedFace>& faces) {
    Index* out = static_cast<Index*>(bits);
    int written = 0;
    for (const IndexedFace& f : faces) {
        // A quad with vertices 10, 11, 12, 13 becomes 10, 11, 12 and 10, 12, 13.
        for (int t = 0; t + 2 < f.cornerCount; ++t) {
            const std::int32_t tri[3] = {f.vertex[0], f.vertex[t + 1], f.vertex[t + 2]};
            for (std::int32_t v : tri) {
                if (written >= capacity) return written;
                out[written++] = static_cast<Index>(v);
            }
        }
    }
    return written;
}

// Gives every triangle corner a vertex of its own, without welding or indices. The first walk
// counts a group's vertices to size the buffer, the second repeats the same face tests to fill it:
// two quads and a triangle make 6 + 6 + 3 = 15 vertices, 540 bytes. The old handles must be
// released before the call, since they are overwritten.
void buildType1(gfx::Device& device, const ModelSlot& m, ModelRuntime& rt) {
    const int faceCount = faceCountOf(m);
    for (int g = 0; g < groupCountOf(m); ++g) {
        int n = 0;
        for (int f = 0; f < faceCount; ++f) {
            const Face& face = m.faces[f];
            if (face.group == g && cornerCountOf(face) >= 3) n += 3 * (cornerCountOf(face) - 2);
        }
        rt.groupCounts[g] = 0;
        if (n == 0) continue;
        gfx::VertexBuffer* vb = device.CreateVertexBuffer(kStrideType12 * static_cast<std::uint32_t>(n), kBufferFvf);
        rt.vertexBuffers[g] = vb;
        rt.groupCounts[g] = n;
        if (!vb) continue;
        auto* bytes = static_cast<std::uint8_t*>(vb->Lock());
        if (!bytes) continue;
        int written = 0;
        for (int f = 0; f < faceCount && written < n; ++f) {
            const Face& face = m.faces[f];
            const int corners = cornerCountOf(face);
            if (face.group != g || corners < 3) continue;
            for (int t = 0; t + 2 < corners; ++t) {
                const int tri[3] = {0, t + 1, t + 2};
                for (int k : tri) {
                    const Corner& c = face.corners[k];
                    std::uint8_t* v = bytes + static_cast<std::size_t>(written) * kStrideType12;
                    const Vec4 col = cornerColour(m, face, c);
                    const std::uint32_t packed = packTruncatedColour(col.x, col.y, col.z, col.w);
                    // Offsets 0, 12, 24 and 28 with the 8 bytes of the UV fill the 36-byte stride
                    // exactly.
                    put(v, &poolAt(m.positions, m.positionCount, c.position), 12);
                    put(v + 12, &poolAt(m.normals, m.normalCount, c.normal), 12);
                    put(v + 24, &packed, 4);
                    put(v + 28, &poolAt(m.uvs, m.uvCount, c.uv), 8);
                    ++written;
                }
            }
        }
        vb->Unlock();
    }
}

// Here groupCounts holds indices, while buildType1 stores vertices there. It is cleared first, so
// a group whose buffer cannot be made or locked ends with 0.
void buildGroupIndexBuffers(gfx::Device& device, const ModelSlot& m, ModelRuntime& rt, const WeldedVertexSet& set) {
    for (int g = 0; g < groupCountOf(m); ++g) {
        rt.groupCounts[g] = 0;
        const auto& faces = set.groupFaces[g];
        const int n = fanIndexCount(faces);
        if (n == 0) continue;
        // rebuildDeviceBuffers releases only the vertex buffers, so the old index buffer goes
        // here.
        releaseHandle(rt.indexBuffers[g]);
        // 32-bit past 10000 faces, and wherever a vertex number does not fit 16 bits (the set numbers its
        // vertices across all groups, so a small group can name vertex 70000).
        const bool wide = static_cast<int>(faces.size()) > kMaxFacesFor16BitIndices || set.vertexCount > 65536;
        // 65536 vertices still fit 16 bits, because the highest number is 65535. A single quad
        // takes 6 indices: 12 bytes narrow, 24 wide.
        gfx::IndexBuffer* ib = device.CreateIndexBuffer(static_cast<std::uint32_t>(n) * (wide ? 4u : 2u), wide);
        rt.indexBuffers[g] = ib;
        if (!ib) continue;
        void* bits = ib->Lock();
        if (!bits) continue;
        rt.groupCounts[g] = wide ? writeFanIndices<std::uint32_t>(bits, n, faces)
                                 : writeFanIndices<std::uint16_t>(bits, n, faces);
        ib->Unlock();
    }
}

// All groups share vertex buffer 0, and the index buffers select each group's part. The caller
// must have released the old buffer.
void fillWeldedBuffer(gfx::Device& device, ModelRuntime& rt, const WeldedVertexSet& set, bool boneLayout) {
    if (set.vertexCount <= 0) return;
    const std::uint32_t stride = boneLayout ? kStrideType4 : kStrideType12;
    gfx::VertexBuffer* vb = device.CreateVertexBuffer(stride * static_cast<std::uint32_t>(set.vertexCount), kBufferFvf);
    rt.vertexBuffers[0] = vb;
    if (!vb) return;
    auto* bytes = static_cast<std::uint8_t*>(vb->Lock());
    if (!bytes) return;
    for (int i = 0; i < set.vertexCount; ++i) {
        std::uint8_t* v = bytes + static_cast<std::size_t>(i) * stride;
        const Vec4& c = set.colours[i];
        const std::uint32_t packed = packTruncatedColour(c.x, c.y, c.z, c.w);
        put(v, &set.positions[i], 12);
        // The bone layout trades the normal for a weight and a bone index: 12 + 4 + 4 + 4 + 8 = 32
        // bytes against 36.
        if (boneLayout) {
            const std::uint32_t bone = set.weights[i].primaryBone;
            put(v + 12, &set.weights[i].primaryWeight, 4);
            put(v + 16, &bone, 4);
            put(v + 20, &packed, 4);
            put(v + 24, &set.uvs[i], 8);
        } else {
            put(v + 12, &set.normals[i], 12);
            put(v + 24, &packed, 4);
            put(v + 28, &set.uvs[i], 8);
        }
    }
    vb->Unlock();
}

// Expects a sub-mesh fresh from buildBonePairSet: the vertex buffer handle is overwritten without
// a release. Only the primary weight goes into a vertex, as the two bones are the same for the
// whole sub-mesh.
void fillSubmeshBuffers(gfx::Device& device, BonePairSubmesh& s) {
    if (s.vertexCount > 0) {
        s.vertexBuffer = device.CreateVertexBuffer(kStrideType3 * static_cast<std::uint32_t>(s.vertexCount), kBufferFvf);
        if (s.vertexBuffer) {
            if (auto* bytes = static_cast<std::uint8_t*>(s.vertexBuffer->Lock())) {
                for (int i = 0; i < s.vertexCount; ++i) {
                    std::uint8_t* v = bytes + static_cast<std::size_t>(i) * kStrideType3;
                    const Vec4& c = s.colours[i];
                    const std::uint32_t packed = packTruncatedColour(c.x, c.y, c.z, c.w);
                    put(v, &s.positions[i], 12);
                    put(v + 12, &s.weights[i], 4);
                    put(v + 16, &s.normals[i], 12);
                    put(v + 28, &packed, 4);
                    put(v + 32, &s.uvs[i], 8);
                }
                s.vertexBuffer->Unlock();
            }
        }
    }
    // Zero first, so the early returns below leave an index count of 0.
    s.indexCount = 0;
    const int n = fanIndexCount(s.faces);
    if (n == 0) return;
    releaseHandle(s.indexBuffer);
    const bool wide = s.vertexCount > 65536;  // 16-bit unless a vertex number would not fit
    s.indexBuffer = device.CreateIndexBuffer(static_cast<std::uint32_t>(n) * (wide ? 4u : 2u), wide);
    if (!s.indexBuffer) return;
    void* bits = s.indexBuffer->Lock();
    if (!bits) return;
    s.indexCount = wide ? writeFanIndices<std::uint32_t>(bits, n, s.faces) : writeFanIndices<std::uint16_t>(bits, n, s.faces);
    s.indexBuffer->Unlock();
}

// The order counts: bones (1, 2) and (2, 1) are different pairs. The weights are not compared, so
// corners of one sub-mesh may blend differently.
bool sameBonePair(const VertexWeight& a, const VertexWeight& b) {
    return a.primaryBone == b.primaryBone && a.secondaryBone == b.secondaryBone;
}

}  // namespace

// The set owns its sub-meshes' buffers, which is why it cannot be copied: two copies would release
// the same handles. BonePairSubmesh has no destructor, so the vector can move its elements while
// growing without releasing anything.
BonePairSet::~BonePairSet() {
    for (auto& group : groups)
        for (BonePairSubmesh& s : group) {
            releaseHandle(s.vertexBuffer);
            releaseHandle(s.indexBuffer);
        }
}

Vec4 cornerColour(const ModelSlot& m, const Face& face, const Corner& corner) {
    Vec4 source;
    if (m.vertexColours == 1) {
        source = poolAt(m.colours, m.colourCount, corner.colour);
    } else if (face.group >= 0 && face.group < kMaxGroups) {
        const float* c = m.groups[face.group].colour;
        source = Vec4{c[0], c[1], c[2], c[3]};
    }
    // With a model colour of 128 and a source of 200 the channel is 128 x 0.003921569 x 200, about
    // 100.4.
    return Vec4{m.modelColour[0] * kInv255 * source.x, m.modelColour[1] * kInv255 * source.y,
                m.modelColour[2] * kInv255 * source.z, m.modelColour[3] * kInv255 * source.w};
}

// Merges corners of the same position and UV into one vertex across all groups. Normal and colour
// are not part of the key, so a merged vertex keeps those of the first corner met; where two
// groups meet, that is the lower-numbered group's. A slot without a model or runtime record
// returns false before the old set is dropped.
bool buildWeldedVertexSet(EngineContext& engine, int slot, bool withSkinnedPositions) {
    EngineState& st = engine.state();
    if (slot < 0 || slot >= kModelSlotCount || !st.modelSlots[slot] || !st.modelRuntimes[slot]) return false;
    const ModelSlot& m = *st.modelSlots[slot];
    ModelRuntime& rt = *st.modelRuntimes[slot];
    rt.weldedSet.reset();  // the previous set goes first
    auto set = std::make_shared<WeldedVertexSet>();
    const int faceCount = faceCountOf(m);
    set->positions.reserve(static_cast<std::size_t>(faceCount) * 3);
    WeldIndex index;
    index.reserve(static_cast<std::size_t>(faceCount) * 3);
    for (int g = 0; g < groupCountOf(m); ++g) {
        for (int f = 0; f < faceCount; ++f) {
            const Face& face = m.faces[f];
            const int corners = cornerCountOf(face);
            if (face.group != g || corners < 3) continue;
            IndexedFace out;
            out.cornerCount = static_cast<std::uint8_t>(corners);
            for (int k = 0; k < corners; ++k) {
                const Corner& c = face.corners[k];
                const Vec3& p = poolAt(m.positions, m.positionCount, c.position);
                const Vec2& uv = poolAt(m.uvs, m.uvCount, c.uv);
                std::int32_t v = findWelded(index, p, uv);
                if (v < 0) {
                    // The new number is the index of the entries pushed next, so all five arrays
                    // have to grow together.
                    v = set->vertexCount++;
                    set->positions.push_back(p);
                    set->normals.push_back(poolAt(m.normals, m.normalCount, c.normal));
                    set->colours.push_back(cornerColour(m, face, c));
                    set->uvs.push_back(uv);
                    set->weights.push_back(weightOf(m, c.position));
                    rememberWelded(index, p, uv, v);
                }
                out.vertex[k] = v;
            }
            set->groupFaces[g].push_back(out);
        }
    }
    set->hasSkinnedPositions = withSkinnedPositions;
    if (withSkinnedPositions) set->skinnedPositions = set->positions;
    rt.weldedSet = std::move(set);
    return true;
}

// Sorts each group's faces by bone pair. A face whose corners agree on one pair joins that pair's
// sub-mesh; a mixed face goes into no sub-mesh and is marked, with its positions, for the blended
// part. A face can be in both: one that merely touches a marked position stays in its sub-mesh and
// is also set in blendedFaceMask.
bool buildBonePairSet(EngineContext& engine, int slot) {
    EngineState& st = engine.state();
    if (slot < 0 || slot >= kModelSlotCount || !st.modelSlots[slot] || !st.modelRuntimes[slot]) return false;
    const ModelSlot& m = *st.modelSlots[slot];
    ModelRuntime& rt = *st.modelRuntimes[slot];
    rt.bonePairSet.reset();
    auto set = std::make_shared<BonePairSet>();
    const int faceCount = faceCountOf(m);
    const int positionCount = m.positionCount > 0 ? m.positionCount : 0;
    set->vertexMask.assign(static_cast<std::size_t>(positionCount), 0);
    set->mixedFaceMask.assign(static_cast<std::size_t>(faceCount), 0);
    set->blendedFaceMask.assign(static_cast<std::size_t>(faceCount), 0);
    auto markPosition = [&](std::int32_t p) {
        if (p >= 0 && p < positionCount) set->vertexMask[p] = 1;
    };

    for (int g = 0; g < groupCountOf(m); ++g) {
        auto& submeshes = set->groups[g];
        for (int f = 0; f < faceCount && static_cast<int>(submeshes.size()) < kMaxBonePairSubmeshes; ++f) {
            const Face& face = m.faces[f];
            const int corners = cornerCountOf(face);
            if (face.group != g || corners < 3) continue;
            const VertexWeight first = weightOf(m, face.corners[0].position);
            bool mixed = false;
            for (int k = 1; k < corners && !mixed; ++k)
                mixed = !sameBonePair(first, weightOf(m, face.corners[k].position));
            if (mixed) {
                set->mixedFaceMask[f] = 1;
                for (int k = 0; k < corners; ++k) markPosition(face.corners[k].position);
                continue;
            }
            // The pointer goes into a vector that may grow, so it holds for this face alone;
            // emplace_back for a later face can move the elements.
            BonePairSubmesh* target = nullptr;
            for (BonePairSubmesh& s : submeshes)
                if (s.primaryBone == first.primaryBone && s.secondaryBone == first.secondaryBone) target = &s;
            if (!target) {
                target = &submeshes.emplace_back();
                target->primaryBone = first.primaryBone;
                target->secondaryBone = first.secondaryBone;
            }
            target->sourceFaces.push_back(f);
        }
        // Each sub-mesh welds its own corners by position and UV.
        for (BonePairSubmesh& s : submeshes) {
            // A fresh index per sub-mesh: a corner shared by two sub-meshes gets a vertex in both,
            // as each has its own vertex buffer and numbering.
            WeldIndex index;
            for (std::int32_t f : s.sourceFaces) {
                const Face& face = m.faces[f];
                IndexedFace out;
                out.cornerCount = static_cast<std::uint8_t>(cornerCountOf(face));
                for (int k = 0; k < out.cornerCount; ++k) {
                    const Corner& c = face.corners[k];
                    const Vec3& p = poolAt(m.positions, m.positionCount, c.position);
                    const Vec2& uv = poolAt(m.uvs, m.uvCount, c.uv);
                    std::int32_t v = findWelded(index, p, uv);
                    if (v < 0) {
                        v = s.vertexCount++;
                        s.positions.push_back(p);
                        s.weights.push_back(weightOf(m, c.position).primaryWeight);
                        s.normals.push_back(poolAt(m.normals, m.normalCount, c.normal));
                        s.colours.push_back(cornerColour(m, face, c));
                        s.uvs.push_back(uv);
                        rememberWelded(index, p, uv, v);
                    }
                    out.vertex[k] = v;
                }
                s.faces.push_back(out);
            }
        }
    }

    // The blended part: the mixed faces and every face touching one of their positions.
    for (int f = 0; f < faceCount; ++f) {
        const Face& face = m.faces[f];
        for (int k = 0; k < cornerCountOf(face); ++k) {
            const std::int32_t p = face.corners[k].position;
            if (p >= 0 && p < positionCount && set->vertexMask[p]) set->blendedFaceMask[f] = 1;
        }
    }
    // A loop of its own, so that marking does not spread: in a strip A, B, C where only A is mixed
    // and C shares no position with A, B is blended through its shared edge and its far positions
    // are marked, yet C stays unblended. Marking in the loop above would carry on from face to
    // face.
    for (int f = 0; f < faceCount; ++f)
        if (set->blendedFaceMask[f])
            for (int k = 0; k < cornerCountOf(m.faces[f]); ++k) markPosition(m.faces[f].corners[k].position);

    rt.bonePairSet = std::move(set);
    return true;
}

// Returns true once the flag has been consumed, which does not promise that each buffer could be
// made. The flag is cleared before building, so a failed buffer is not tried again until something
// sets it to 1.
bool rebuildDeviceBuffers(EngineContext& engine, int slot) {
    EngineState& st = engine.state();
    if (slot < 0 || slot >= kModelSlotCount || !st.modelSlots[slot] || !st.modelRuntimes[slot]) return false;
    ModelSlot& m = *st.modelSlots[slot];
    ModelRuntime& rt = *st.modelRuntimes[slot];
    // A model without positions keeps its flag until it has some.
    if (m.positionCount <= 0 || m.rebuild != 1) return false;
    m.rebuild = 0;
    // Released up front because the builders overwrite these handles; the counts are cleared with
    // them so none outlives its buffer.
    for (auto& vb : rt.vertexBuffers) releaseHandle(vb);
    rt.groupCounts.fill(0);
    rt.groupHasPointsOrLines.fill(0);
    for (int f = 0; f < faceCountOf(m); ++f) {
        const Face& face = m.faces[f];
        // Points and lines get no place in the buffers, so this flag records that the group has
        // some. The group is checked because it indexes the array.
        if ((face.cornerCount == 1 || face.cornerCount == 2) && face.group >= 0 && face.group < kMaxGroups)
            rt.groupHasPointsOrLines[face.group] = 1;
    }

    gfx::Device* device = engine.device();
    switch (m.shadingType) {
        case ShadingType::Expanded: break;  // drawn from the model's own arrays
        case ShadingType::GroupBuffers:
            if (device) buildType1(*device, m, rt);
            break;
        case ShadingType::Welded:
            buildWeldedVertexSet(engine, slot, true);
            if (device && rt.weldedSet) {
                fillWeldedBuffer(*device, rt, *rt.weldedSet, false);
                buildGroupIndexBuffers(*device, m, rt, *rt.weldedSet);
            }
            break;
        // With the old set's last reference go its sub-mesh buffers, so nothing has to be released
        // here.
        case ShadingType::BonePairs:
            buildBonePairSet(engine, slot);
            if (device && rt.bonePairSet)
                for (int g = 0; g < groupCountOf(m); ++g)
                    for (BonePairSubmesh& s : rt.bonePairSet->groups[g]) fillSubmeshBuffers(*device, s);
            break;
        case ShadingType::EffectSkinned:
            buildWeldedVertexSet(engine, slot, false);
            if (device && rt.weldedSet) {
                fillWeldedBuffer(*device, rt, *rt.weldedSet, true);
                buildGroupIndexBuffers(*device, m, rt, *rt.weldedSet);
            }
            break;
        case ShadingType::NormalMapTeapot:
        case ShadingType::NormalMapGround: break;  // the showcases bring their own meshes
        // A failed build changes the shading type of the model itself, so later rebuilds take the
        // plain path too until the type is set again.
        case ShadingType::Displaced:
            // Without its height map the model is drawn plainly.
            if (!buildDisplacedModel(engine, slot)) m.shadingType = ShadingType::Expanded;
            break;
    }
    return true;
}

}  // namespace qv
