#include "render/model_drawing.h"

#include <algorithm>
#include <cstring>

#include "anim/device_buffers.h"
#include "anim/model_pools.h"
#include "world/truncate_to_int.h"
#include "world/context.h"
#include "world/engine_state.h"
#include "base/math/d3dx_math.h"
#include "base/gfx/device.h"
#include "render/curved_triangles.h"
#include "render/effect_skinned_drawing.h"
#include "render/model_expansion.h"
#include "render/normal_map_samples.h"
#include "render/renderer_state.h"
#include "render/unbuilt_passes.h"
#include "render/vertex_formats.h"

namespace qv {

namespace {

constexpr int kLiftedObject = 252;  // this object's front faces are lifted along their normals and tinted
constexpr std::uint32_t kLiftedColour = 0x00FF00FFu;
constexpr float kLiftDistance = 0.1f;
constexpr int kPrefetchAhead = 24;  // faces: a few cache lines ahead of the expansion walk

// Channel c = trunc(model colour[c] / 255 x source[c]); `scale` holds the model colour / 255 per channel.
inline std::uint32_t packDiffuse(const float (&scale)[4], float r, float g, float b, float a) {
    return (static_cast<std::uint32_t>(truncateToInt(scale[3] * a)) << 24) |
           ((static_cast<std::uint32_t>(truncateToInt(scale[0] * r)) & 0xFF) << 16) |
           ((static_cast<std::uint32_t>(truncateToInt(scale[1] * g)) & 0xFF) << 8) |
           (static_cast<std::uint32_t>(truncateToInt(scale[2] * b)) & 0xFF);
}

// A pool as the corners read it: an index that names no entry reads as zero.
template <class T>
struct Pool {
    const T* data = nullptr;
    std::uint32_t size = 0;
    Pool() = default;
    Pool(const std::vector<T>& v, std::int32_t count)
        : data(v.data()), size(static_cast<std::uint32_t>(std::max<std::int64_t>(
                              0, std::min<std::int64_t>(count, static_cast<std::int64_t>(v.size()))))) {}
    bool has(std::int32_t i) const { return static_cast<std::uint32_t>(i) < size; }
    const T& operator[](std::int32_t i) const {
        static constexpr T kZero{};
        return has(i) ? data[i] : kZero;
    }
};

// Where one model's corners read from, with the fallbacks for arrays that do not cover a position.
struct CornerSource {
    const Group& group;
    Pool<Vec3> positions;  // skinned when animated and the skinned array covers the pool
    Pool<Vec3> normals;    // the normal pool, by normal index
    Pool<Vec3> smooth;     // smooth normals by position index (animated only; empty otherwise)
    Pool<Vec4> colours;
    Pool<Vec2> uvs;
    bool faceNormal;  // flat display mode, or no normals at all
    bool vertexColours;
    float scale[4];
    std::uint32_t groupDiffuse;
    std::uint32_t specular;

    // `skinned`: read the skinned arrays (an animated model whose shading type is skinned on the processor).
    CornerSource(const ModelSlot& m, const Group& g, bool skinned)
        : group(g), normals(m.normals, m.normalCount), colours(m.colours, m.colourCount), uvs(m.uvs, m.uvCount) {
        const int n = positionCountOf(m);
        const bool animated = skinned;
        positions = animated && static_cast<int>(m.skinnedPositions.size()) >= n ? Pool<Vec3>(m.skinnedPositions, n)
                                                                                 : Pool<Vec3>(m.positions, m.positionCount);
        if (animated && static_cast<int>(m.smoothNormals.size()) >= n) smooth = Pool<Vec3>(m.smoothNormals, n);
        faceNormal = g.displayMode == DisplayMode::Flat || m.normalCount <= 0;
        vertexColours = m.vertexColours == 1;
        for (int c = 0; c < 4; ++c) scale[c] = m.modelColour[c] / 255.0f;
        groupDiffuse = packDiffuse(scale, g.colour[0], g.colour[1], g.colour[2], g.colour[3]);
        specular = 0xFF000000u | (static_cast<std::uint32_t>(g.specularColour[0] & 0xFF) << 16) |
                   (static_cast<std::uint32_t>(g.specularColour[1] & 0xFF) << 8) |
                   static_cast<std::uint32_t>(g.specularColour[2] & 0xFF);
    }
    const Vec3& position(std::int32_t p) const { return positions[p]; }
    const Vec3& frontNormal(const Face& f, const Corner& c) const {
        if (faceNormal) return f.normal;
        if (smooth.data) return smooth[c.position];
        return normals[c.normal];
    }
    std::uint32_t diffuse(const Corner& c) const {
        if (!vertexColours) return groupDiffuse;
        const Vec4& col = colours[c.colour];
        return packDiffuse(scale, col.x, col.y, col.z, col.w);
    }
    // Back faces read the skinned arrays and the colour pool; a model that is not animated, or has no
    // colour for the corner, uses what its front faces use.
    ModelVertex back(const Face& f, const Corner& c) const {
        ModelVertex v;
        const Vec3& p = position(c.position);
        const Vec3& n = smooth.data ? smooth[c.position] : frontNormal(f, c);
        const Vec2& uv = uvs[c.uv];
        v.x = p.x, v.y = p.y, v.z = p.z;
        v.nx = -n.x, v.ny = -n.y, v.nz = -n.z;
        if (colours.has(c.colour)) {
            const Vec4& col = colours.data[c.colour];
            v.diffuse = packDiffuse(scale, col.x, col.y, col.z, col.w);
        } else {
            v.diffuse = diffuse(c);
        }
        v.specular = 0;
        v.u = uv.x, v.v = uv.y;
        return v;
    }
    void front(const Face& f, const Corner& c, bool lifted, ModelVertex& v) const {
        const Vec3& p = position(c.position);
        const Vec3& n = frontNormal(f, c);
        const Vec2& uv = uvs[c.uv];
        v.x = p.x, v.y = p.y, v.z = p.z;
        v.nx = n.x, v.ny = n.y, v.nz = n.z;
        v.diffuse = diffuse(c);
        v.specular = specular;
        v.u = uv.x, v.v = uv.y;
        if (lifted) {
            v.x += n.x * kLiftDistance;
            v.y += n.y * kLiftDistance;
            v.z += n.z * kLiftDistance;
            v.diffuse = kLiftedColour;
        }
    }
};

int verticesOfFace(int corners, const Group& g) {
    const int tris = corners - 2;
    return 3 * tris * (1 + (g.mirror == 1 ? 1 : 0) + (g.doubleSided == 1 ? 1 : 0));
}

// Where a front corner's normal comes from, decided once per group (see CornerSource::frontNormal).
enum class NormalFrom { Face, Smooth, Pool };

// CornerSource::front with the per-group choices made at compile time, so the vertex loop has no
// branches but the pool range checks.
template <NormalFrom from, bool vertexColours, bool lifted>
inline void frontVertex(const CornerSource& src, const Face& f, const Corner& c, ModelVertex& v) {
    const Vec3& p = src.positions[c.position];
    const Vec3& n = from == NormalFrom::Face ? f.normal : from == NormalFrom::Smooth ? src.smooth[c.position] : src.normals[c.normal];
    const Vec2& uv = src.uvs[c.uv];
    ModelVertex out;
    out.x = p.x, out.y = p.y, out.z = p.z;
    out.nx = n.x, out.ny = n.y, out.nz = n.z;
    if constexpr (vertexColours) {
        const Vec4& col = src.colours[c.colour];
        out.diffuse = packDiffuse(src.scale, col.x, col.y, col.z, col.w);
    } else {
        out.diffuse = src.groupDiffuse;
    }
    out.specular = src.specular;
    out.u = uv.x, out.v = uv.y;
    if constexpr (lifted) {
        out.x += n.x * kLiftDistance;
        out.y += n.y * kLiftDistance;
        out.z += n.z * kLiftDistance;
        out.diffuse = kLiftedColour;
    }
    v = out;
}

// Where a vertex made from corner c of face f takes its position and normal from when the pose changes.
template <NormalFrom from>
VertexRecipe frontRecipe(const CornerSource& src, int f, const Corner& c) {
    const std::int32_t p = src.positions.has(c.position) ? c.position : -1;
    const std::int32_t uv = src.uvs.has(c.uv) ? c.uv : -1;
    switch (from) {
        case NormalFrom::Face: return {p, f, uv, VertexSource::FrontFace};
        case NormalFrom::Smooth: return {p, src.smooth.has(c.position) ? c.position : -1, uv, VertexSource::FrontSmooth};
        case NormalFrom::Pool: break;
    }
    return {p, src.normals.has(c.normal) ? c.normal : -1, uv, VertexSource::FrontPool};
}
// The back-face rule: the smooth normal where there are smooth normals, else the front normal, negated.
VertexRecipe backRecipe(const CornerSource& src, int f, const Corner& c) {
    const std::int32_t p = src.positions.has(c.position) ? c.position : -1;
    const std::int32_t uv = src.uvs.has(c.uv) ? c.uv : -1;
    if (src.smooth.data) return {p, src.smooth.has(c.position) ? c.position : -1, uv, VertexSource::BackSmooth};
    if (src.faceNormal) return {p, f, uv, VertexSource::BackFace};
    return {p, src.normals.has(c.normal) ? c.normal : -1, uv, VertexSource::BackPool};
}

// `recipes`, when given, takes one entry per vertex written (for rewriting the vertices after a new pose).
template <NormalFrom from, bool vertexColours, bool lifted>
std::size_t expandFaces(const ModelSlot& m, int g, const CornerSource& src, const std::uint8_t* faceMask,
                        ModelVertex* out, std::size_t room, bool& pointsOrLines, VertexRecipe* recipes) {
    const Group& group = src.group;
    const int faceCount = faceCountOf(m);
    const Face* faces = m.faces.data();
    const bool mirror = group.mirror == 1, doubleSided = group.doubleSided == 1;
    const int perTriangle = 3 * (1 + (mirror ? 1 : 0) + (doubleSided ? 1 : 0));
    std::size_t count = 0;
    for (int f = 0; f < faceCount; ++f) {
        const Face& face = faces[f];
        if (f + kPrefetchAhead < faceCount) __builtin_prefetch(faces + f + kPrefetchAhead);
        if (face.group != g) continue;
        const int n = cornerCountOf(face);
        if (n < 3) {
            pointsOrLines = pointsOrLines || n > 0;
            continue;
        }
        if (faceMask && !faceMask[f]) continue;
        // A face that does not fit the array is left out rather than written past it.
        if (count + static_cast<std::size_t>(perTriangle * (n - 2)) > room) {
            pointsOrLines = true;  // the walk stopped early: let the points pass look for itself
            break;
        }
        const std::size_t firstFront = count;
        for (int t = 0; t + 2 < n; ++t) {
            frontVertex<from, vertexColours, lifted>(src, face, face.corners[0], out[count]);
            frontVertex<from, vertexColours, lifted>(src, face, face.corners[t + 1], out[count + 1]);
            frontVertex<from, vertexColours, lifted>(src, face, face.corners[t + 2], out[count + 2]);
            if (recipes) {
                recipes[count] = frontRecipe<from>(src, f, face.corners[0]);
                recipes[count + 1] = frontRecipe<from>(src, f, face.corners[t + 1]);
                recipes[count + 2] = frontRecipe<from>(src, f, face.corners[t + 2]);
            }
            count += 3;
        }
        if (mirror) {
            const std::size_t fronts = count;
            for (std::size_t t = firstFront; t < fronts; t += 3) {
                for (int k = 2; k >= 0; --k) {
                    ModelVertex v = out[t + k];
                    v.x = -v.x;
                    v.nx = -v.nx;
                    if (recipes) recipes[count] = {-1, static_cast<std::int32_t>(t + k), -1, VertexSource::Mirror};
                    out[count++] = v;
                }
            }
        }
        if (doubleSided) {
            for (int t = 0; t + 2 < n; ++t) {
                const int corners[3] = {n - 1, n - 2 - t, n - 3 - t};
                for (int k : corners) {
                    if (recipes) recipes[count] = backRecipe(src, f, face.corners[k]);
                    out[count++] = src.back(face, face.corners[k]);
                }
            }
        }
    }
    return count;
}

template <NormalFrom from, bool vertexColours>
std::size_t expandFacesLifted(bool lifted, const ModelSlot& m, int g, const CornerSource& src,
                              const std::uint8_t* faceMask, ModelVertex* out, std::size_t room, bool& pointsOrLines,
                              VertexRecipe* recipes) {
    return lifted ? expandFaces<from, vertexColours, true>(m, g, src, faceMask, out, room, pointsOrLines, recipes)
                  : expandFaces<from, vertexColours, false>(m, g, src, faceMask, out, room, pointsOrLines, recipes);
}

template <NormalFrom from>
std::size_t expandFacesFrom(const CornerSource& src, bool lifted, const ModelSlot& m, int g,
                            const std::uint8_t* faceMask, ModelVertex* out, std::size_t room, bool& pointsOrLines,
                            VertexRecipe* recipes) {
    return src.vertexColours
               ? expandFacesLifted<from, true>(lifted, m, g, src, faceMask, out, room, pointsOrLines, recipes)
               : expandFacesLifted<from, false>(lifted, m, g, src, faceMask, out, room, pointsOrLines, recipes);
}

// Expands the faces of group g (those of the mask, when given) into the scratch array; returns the
// vertex count and notes whether the group has points or lines to draw after its triangles. With
// `recipes`, also says for each vertex where it takes its position and normal from (the vector grows
// to the scratch array's size).
int expandGroup(EngineContext& engine, const ModelSlot& m, int g, int objectIndex, const std::uint8_t* faceMask,
                bool skinned, bool& pointsOrLines, std::vector<VertexRecipe>* recipes = nullptr) {
    RendererState& rs = rendererState(engine);
    const Group& group = m.groups[g];
    const int faceCount = faceCountOf(m);
    pointsOrLines = false;
    if (faceCount == 0) return 0;
    // Room for every face as a mirrored, double-sided quad, within the array's limit of maxVertices x 6.
    const std::size_t cap = static_cast<std::size_t>(std::max(engine.state().maxVertices, 1)) * 6;
    const std::size_t needed = static_cast<std::size_t>(faceCount) * verticesOfFace(4, group);
    if (rs.vertexScratch.size() < std::min(needed, cap)) rs.vertexScratch.resize(std::min(needed, cap));
    ModelVertex* out = rs.vertexScratch.data();
    const std::size_t room = rs.vertexScratch.size();
    VertexRecipe* recipeOut = nullptr;
    if (recipes) {
        if (recipes->size() < room) recipes->resize(room);
        recipeOut = recipes->data();
    }
    const CornerSource src(m, group, skinned);
    const bool lifted = objectIndex == kLiftedObject;
    std::size_t count;
    if (src.faceNormal)
        count = expandFacesFrom<NormalFrom::Face>(src, lifted, m, g, faceMask, out, room, pointsOrLines, recipeOut);
    else if (src.smooth.data)
        count = expandFacesFrom<NormalFrom::Smooth>(src, lifted, m, g, faceMask, out, room, pointsOrLines, recipeOut);
    else count = expandFacesFrom<NormalFrom::Pool>(src, lifted, m, g, faceMask, out, room, pointsOrLines, recipeOut);
    return static_cast<int>(count);
}

// A vertex of a kept skinned group made for the current pose, as frontVertex and CornerSource::back
// make it (the same reads and the same arithmetic, so the same bits).
template <bool lifted>
inline void makeFront(ModelVertex& v, const PoseVertex& pv, const Vec3& n, const CornerSource& src,
                      std::uint32_t specular) {
    static constexpr Vec3 kZero{};
    static constexpr Vec2 kNoUv{};
    const Vec3& p = pv.position >= 0 ? src.positions.data[pv.position] : kZero;
    const Vec2& uv = pv.uv >= 0 ? src.uvs.data[pv.uv] : kNoUv;
    ModelVertex out;
    out.x = p.x, out.y = p.y, out.z = p.z;
    out.nx = n.x, out.ny = n.y, out.nz = n.z;
    out.diffuse = pv.diffuse;
    out.specular = specular;
    out.u = uv.x, out.v = uv.y;
    if constexpr (lifted) {
        out.x += n.x * kLiftDistance;
        out.y += n.y * kLiftDistance;
        out.z += n.z * kLiftDistance;
    }
    v = out;
}

inline const Vec3& normalOf(VertexSource kind, const PoseVertex& pv, const CornerSource& src, const Face* faces) {
    static constexpr Vec3 kZero{};
    switch (kind) {
        case VertexSource::FrontFace:
        case VertexSource::BackFace: return faces[pv.source].normal;
        case VertexSource::FrontSmooth:
        case VertexSource::BackSmooth: return pv.source >= 0 ? src.smooth.data[pv.source] : kZero;
        default: return pv.source >= 0 ? src.normals.data[pv.source] : kZero;
    }
}

// A group of front triangles only, all taking their normals one way: one loop without choices.
template <VertexSource kind, bool lifted>
void poseFronts(ModelVertex* out, const ExpandedGroup& kept, const CornerSource& src, const Face* faces) {
    const PoseVertex* pv = kept.poseVertices.data();
    const std::size_t n = kept.poseVertices.size();
    for (std::size_t i = 0; i < n; ++i) makeFront<lifted>(out[i], pv[i], normalOf(kind, pv[i], src, faces), src, kept.specular);
}

// Makes a kept group of a skinned model into `out` for the current pose; returns the vertex count.
template <bool lifted>
std::size_t poseGroup(ModelVertex* out, const ExpandedGroup& kept, const CornerSource& src, const Face* faces) {
    switch (kept.uniformFronts) {
        case KeptGroupKind::FrontSmooth: poseFronts<VertexSource::FrontSmooth, lifted>(out, kept, src, faces); break;
        case KeptGroupKind::FrontFace: poseFronts<VertexSource::FrontFace, lifted>(out, kept, src, faces); break;
        case KeptGroupKind::FrontPool: poseFronts<VertexSource::FrontPool, lifted>(out, kept, src, faces); break;
        case KeptGroupKind::Mixed: {
            static constexpr Vec3 kZero{};
            static constexpr Vec2 kNoUv{};
            const std::size_t n = std::min(kept.poseVertices.size(), kept.kinds.size());
            for (std::size_t i = 0; i < n; ++i) {
                const PoseVertex& pv = kept.poseVertices[i];
                const VertexSource kind = kept.kinds[i];
                ModelVertex& v = out[i];
                if (kind == VertexSource::Mirror) {
                    v = out[pv.source];
                    v.x = -v.x;
                    v.nx = -v.nx;
                } else if (kind == VertexSource::BackSmooth || kind == VertexSource::BackFace ||
                           kind == VertexSource::BackPool) {
                    const Vec3& p = pv.position >= 0 ? src.positions.data[pv.position] : kZero;
                    const Vec3& normal = normalOf(kind, pv, src, faces);
                    const Vec2& uv = pv.uv >= 0 ? src.uvs.data[pv.uv] : kNoUv;
                    v.x = p.x, v.y = p.y, v.z = p.z;
                    v.nx = -normal.x, v.ny = -normal.y, v.nz = -normal.z;
                    v.diffuse = pv.diffuse;
                    v.specular = 0;
                    v.u = uv.x, v.v = uv.y;
                } else {
                    makeFront<lifted>(v, pv, normalOf(kind, pv, src, faces), src, kept.specular);
                }
            }
            return n;
        }
    }
    return kept.poseVertices.size();
}

// The pose table of a skinned model: each position of the pool the corners read, with its smooth normal,
// and a zero record after them. Returns the number of positions (0 when the model has no smooth normals).
std::uint32_t makePoseCorners(std::vector<PoseCorner>& table, const ModelSlot& m) {
    const CornerSource src(m, m.groups[0], true);
    if (!src.smooth.data) return 0;
    const std::uint32_t n = std::min(src.positions.size, src.smooth.size);
    if (table.size() < n + 1) table.resize(n + 1);
    PoseCorner* out = table.data();
    const Vec3* p = src.positions.data;
    const Vec3* normal = src.smooth.data;
    for (std::uint32_t i = 0; i < n; ++i)
        out[i] = PoseCorner{p[i].x, p[i].y, p[i].z, normal[i].x, normal[i].y, normal[i].z, 0.0f, 0.0f};
    out[n] = PoseCorner{};
    return n;
}

// A FrontSmooth group whose vertices take their normals at their own positions, from the pose table:
// makeFront's copies in three stores a vertex (the same bytes).
void poseFrontsAtPositions(ModelVertex* out, const ExpandedGroup& kept, const PoseCorner* table, std::uint32_t tableSize,
                           const CornerSource& src) {
    static constexpr Vec2 kNoUv{};
    const PoseVertex* pv = kept.poseVertices.data();
    const std::size_t n = kept.poseVertices.size();
    const std::uint32_t specular = kept.specular;
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint32_t q = static_cast<std::uint32_t>(pv[i].position);
        const PoseCorner& c = table[q < tableSize ? q : tableSize];
        const Vec2& uv = pv[i].uv >= 0 ? src.uvs.data[pv[i].uv] : kNoUv;
        auto* v = reinterpret_cast<unsigned char*>(out + i);
        std::memcpy(v, &c.x, 16);  // x, y, z, nx
        std::memcpy(v + 16, &c.ny, 8);
        std::memcpy(v + 24, &pv[i].diffuse, 4);
        std::memcpy(v + 28, &specular, 4);
        std::memcpy(v + 32, &uv, 8);
    }
}

// Whether every vertex of a kept group is a front vertex taking its normal the same way.
KeptGroupKind uniformFrontsOf(const VertexRecipe* recipes, std::size_t n) {
    if (n == 0) return KeptGroupKind::Mixed;
    const VertexSource first = recipes[0].kind;
    if (first != VertexSource::FrontSmooth && first != VertexSource::FrontFace && first != VertexSource::FrontPool)
        return KeptGroupKind::Mixed;
    for (std::size_t i = 0; i < n; ++i)
        if (recipes[i].kind != first) return KeptGroupKind::Mixed;
    return first == VertexSource::FrontSmooth ? KeptGroupKind::FrontSmooth
           : first == VertexSource::FrontFace ? KeptGroupKind::FrontFace
                                              : KeptGroupKind::FrontPool;
}

// The drawing state of a group that its expansion depends on.
GroupDrawState drawStateOf(const Group& g) {
    GroupDrawState s{storedValue(g.displayMode), g.mirror, g.doubleSided, {}, {}};
    for (int c = 0; c < 4; ++c) s.colour[c] = g.colour[c];
    for (int c = 0; c < 3; ++c) s.specularColour[c] = g.specularColour[c];
    return s;
}

ExpansionKey expansionKeyOf(const EngineContext& engine, const ModelSlot& m, bool skinned, bool lifted) {
    ExpansionKey k{};
    const void* arrays[7] = {m.faces.data(), m.positions.data(),        m.normals.data(),      m.colours.data(),
                             m.uvs.data(),   m.skinnedPositions.data(), m.smoothNormals.data()};
    const std::size_t sizes[7] = {m.faces.size(), m.positions.size(),        m.normals.size(),      m.colours.size(),
                                  m.uvs.size(),   m.skinnedPositions.size(), m.smoothNormals.size()};
    for (int i = 0; i < 7; ++i) k.arrays[i] = arrays[i], k.sizes[i] = sizes[i];
    const std::int32_t counts[5] = {m.faceCount, m.positionCount, m.normalCount, m.colourCount, m.uvCount};
    for (int i = 0; i < 5; ++i) k.counts[i] = counts[i];
    k.geometryRevision = m.geometryRevision;
    k.stamp = m.cacheStamp;
    k.vertexColours = m.vertexColours;
    k.groupCount = m.groupCount;
    k.maxVertices = const_cast<EngineContext&>(engine).state().maxVertices;
    for (int c = 0; c < 4; ++c) k.modelColour[c] = m.modelColour[c];
    k.skinned = skinned;
    k.lifted = lifted;
    return k;
}

// The kept expansion of a type-0 model drawn by object o, made again when anything it was made from
// changed, and brought to the current pose when the model is skinned. Null when the model has no slot.
ModelExpansion* keptExpansion(EngineContext& engine, int o, ModelSlot& m, bool skinned) {
    if (m.slotIndex < 0 || m.slotIndex >= kModelSlotCount) return nullptr;
    RendererState& rs = rendererState(engine);
    const bool lifted = o == kLiftedObject;
    cacheStampOf(m, engine.state().nextCacheStamp);
    std::unique_ptr<ModelExpansion>& entry = rs.expansions[2 * m.slotIndex + (lifted ? 1 : 0)];
    const ExpansionKey key = expansionKeyOf(engine, m, skinned, lifted);
    const int groups = groupCountOf(m);
    bool same = entry && entry->model == &m && entry->key == key && static_cast<int>(entry->groupStates.size()) == groups;
    for (int g = 0; same && g < groups; ++g) same = entry->groupStates[g] == drawStateOf(m.groups[g]);
    if (same) return entry.get();
    if (!entry) entry = std::make_unique<ModelExpansion>();
    ModelExpansion& e = *entry;
    e.model = &m;
    e.key = key;
    e.groupStates.resize(static_cast<std::size_t>(groups));
    e.groups.resize(static_cast<std::size_t>(groups));
    std::vector<VertexRecipe> recipes;
    for (int g = 0; g < groups; ++g) {
        e.groupStates[g] = drawStateOf(m.groups[g]);
        ExpandedGroup& kept = e.groups[g];
        kept = ExpandedGroup{};
        if (m.groups[g].displayMode == DisplayMode::Hidden) continue;
        const int n = expandGroup(engine, m, g, o, nullptr, skinned, kept.pointsOrLines, skinned ? &recipes : nullptr);
        const ModelVertex* made = rs.vertexScratch.data();
        if (!skinned) {
            kept.vertices.assign(made, made + n);
            continue;
        }
        kept.uniformFronts = uniformFrontsOf(recipes.data(), static_cast<std::size_t>(n));
        kept.normalAtPosition = kept.uniformFronts == KeptGroupKind::FrontSmooth &&
                                std::all_of(recipes.begin(), recipes.begin() + n,
                                            [](const VertexRecipe& r) { return r.source == r.position; });
        kept.specular = n > 0 ? made[0].specular : 0;
        kept.poseVertices.resize(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) {
            const VertexRecipe& r = recipes[i];
            kept.poseVertices[i] = PoseVertex{r.position, r.source, r.uv, made[i].diffuse};
        }
        if (kept.uniformFronts == KeptGroupKind::Mixed) {
            kept.kinds.resize(static_cast<std::size_t>(n));
            for (int i = 0; i < n; ++i) kept.kinds[i] = recipes[i].kind;
        }
    }
    return entry.get();
}

// A kept group's vertices to draw: as kept, or, for a skinned model, made for the current pose into the
// scratch array. Returns the vertex count.
int keptGroupVertices(EngineContext& engine, const ModelExpansion& kept, const ModelSlot& m, int g, int o,
                      const ModelVertex*& vertices, std::uint32_t poseCorners) {
    const ExpandedGroup& group = kept.groups[g];
    if (!kept.key.skinned) {
        vertices = group.vertices.data();
        return static_cast<int>(group.vertices.size());
    }
    RendererState& rs = rendererState(engine);
    if (rs.vertexScratch.size() < group.poseVertices.size()) rs.vertexScratch.resize(group.poseVertices.size());
    const CornerSource src(m, m.groups[g], true);
    std::size_t n;
    if (group.normalAtPosition && o != kLiftedObject && poseCorners > 0) {
        poseFrontsAtPositions(rs.vertexScratch.data(), group, rs.poseCorners.data(), poseCorners, src);
        n = group.poseVertices.size();
    } else {
        n = o == kLiftedObject ? poseGroup<true>(rs.vertexScratch.data(), group, src, m.faces.data())
                               : poseGroup<false>(rs.vertexScratch.data(), group, src, m.faces.data());
    }
    vertices = rs.vertexScratch.data();
    return static_cast<int>(n);
}

// Kept expansions of slots whose model has gone (or is drawn another way now) are let go.
void dropStaleExpansions(EngineContext& engine) {
    EngineState& st = engine.state();
    RendererState& rs = rendererState(engine);
    for (int i = 0; i < 2 * kModelSlotCount; ++i) {
        std::unique_ptr<ModelExpansion>& entry = rs.expansions[i];
        if (!entry) continue;
        const ModelSlot* m = st.modelSlots[i / 2].get();
        if (m != entry->model || m->shadingType != ShadingType::Expanded) entry.reset();
    }
}

int groupTextureIndex(const ModelSlot& m, int g, bool withAnimation) {
    if (withAnimation && m.currentMotion >= 0 && m.currentMotion < kMaxMotions) {
        const GroupTrack* track = m.motions[m.currentMotion].track(g);
        if (track && track->keyCount >= 1) {
            const int k = std::clamp(track->currentKey, 0, kMaxGroupKeys - 1);
            return track->keys[k].textureIndex;
        }
    }
    return m.groups[g].textureIndex;
}

void bindGroupTexture(gfx::Device& device, const ModelRuntime* rt, int index) {
    gfx::Texture* texture = nullptr;
    if (index > 0 && index < kMaxTextures && rt) texture = rt->textures[index];
    device.SetTexture(0, texture);
}

void drawPointsAndLines(EngineContext& engine, const ModelSlot& m, int g, bool skinned) {
    const Group& group = m.groups[g];
    const CornerSource src(m, group, skinned);
    const int faceCount = faceCountOf(m);
    auto pointOf = [&](const Corner& c, bool mirrored) {
        PrimitivePoint p;
        p.position = src.position(c.position);
        if (mirrored) p.position.x = -p.position.x;
        const std::uint32_t d = src.diffuse(c);
        p.a = static_cast<std::uint8_t>(d >> 24);
        p.r = static_cast<std::uint8_t>(d >> 16);
        p.g = static_cast<std::uint8_t>(d >> 8);
        p.b = static_cast<std::uint8_t>(d);
        p.uv = src.uvs[c.uv];
        return p;
    };
    for (int f = 0; f < faceCount; ++f) {
        const Face& face = m.faces[f];
        if (face.group != g) continue;
        for (int mirrored = 0; mirrored <= (group.mirror == 1 ? 1 : 0); ++mirrored) {
            if (face.cornerCount == 1) drawPoint3D(engine, pointOf(face.corners[0], mirrored));
            else if (face.cornerCount == 2)
                drawLine3D(engine, pointOf(face.corners[0], mirrored), pointOf(face.corners[1], mirrored));
        }
    }
}

const ModelSlot* displacedModelOf(const EngineState& st, const ModelSlot& m) {
    return m.slotIndex >= 0 && m.slotIndex < kModelSlotCount ? st.displacedModels[m.slotIndex].get() : nullptr;
}

// Where the group loop takes a group's triangles from.
enum class TriangleSource {
    KeptExpansion, // the faces expanded on the processor and kept between frames (shading type 0)
    Processor,     // the faces expanded into the scratch array
    GroupBuffers,  // the group's own vertex buffer
    Welded,        // the group's index buffer into the shared welded buffer
};

// The group loop of the fixed-function shading types; type 3 passes its mixed-face mask and no texture
// animation. `skinned`: the corners read the skinned arrays of an animated model. `shape`: the model whose
// faces are expanded (type 7's displaced copy), when not `m` itself; textures and states stay m's.
void drawGroups(EngineContext& engine, gfx::Device& device, int o, ModelSlot& m, TriangleSource source,
                const std::uint8_t* faceMask, bool textureAnimation, bool skinned, const ModelSlot* shape = nullptr) {
    const ModelSlot& faces = shape ? *shape : m;
    const EngineState& st = engine.state();
    const ModelRuntime* rt = o >= 0 && m.slotIndex >= 0 && m.slotIndex < kModelSlotCount
                                 ? st.modelRuntimes[m.slotIndex].get()
                                 : nullptr;
    const bool toon = toonAvailable(engine);
    ModelExpansion* kept = source == TriangleSource::KeptExpansion ? keptExpansion(engine, o, m, skinned) : nullptr;
    // A skinned model's pose table, made once for all its groups that read it.
    std::uint32_t poseCorners = 0;
    if (kept && kept->key.skinned && o != kLiftedObject &&
        std::any_of(kept->groups.begin(), kept->groups.end(), [](const ExpandedGroup& k) { return k.normalAtPosition; }))
        poseCorners = makePoseCorners(rendererState(engine).poseCorners, m);
    for (int g = 0; g < groupCountOf(m); ++g) {
        const Group& group = m.groups[g];
        if (group.displayMode == DisplayMode::Hidden) continue;
        bindGroupTexture(device, rt, groupTextureIndex(m, g, textureAnimation));
        if (toon) {
            device.SetTexture(1, toonTexture(engine));
            device.SetTextureStageState(1, gfx::TextureStageState::ColorArg1, gfx::TaTexture);
            device.SetTextureStageState(1, gfx::TextureStageState::ColorArg2, gfx::TaCurrent);
            device.SetTextureStageState(1, gfx::TextureStageState::ColorOp, gfx::TopModulate);
        }
        device.SetRenderState(gfx::RenderState::SpecularEnable, static_cast<std::uint32_t>(group.specular));
        // Types 1 and 2 noted their points and lines when their buffers were built.
        bool pointsOrLines = !rt || rt->groupHasPointsOrLines[g];
        switch (source) {
            case TriangleSource::KeptExpansion:
            case TriangleSource::Processor: {
                const ModelVertex* expanded = rendererState(engine).vertexScratch.data();
                int n;
                if (kept) {
                    n = keptGroupVertices(engine, *kept, m, g, o, expanded, poseCorners);
                    pointsOrLines = kept->groups[g].pointsOrLines;
                } else {
                    n = expandGroup(engine, faces, g, o, faceMask, skinned, pointsOrLines);
                    expanded = rendererState(engine).vertexScratch.data();
                }
                if (n > 0) {
                    const DisplayMode mode = faces.groups[g].displayMode;
                    applyDisplayModeState(engine, mode);
                    if (mode == DisplayMode::Curved) {
                        drawCurvedTriangles(engine, expanded, static_cast<std::size_t>(n), faces.subdivisionLevel);
                    } else {
                        device.SetFVF(kModelVertexFvf);
                        device.DrawPrimitiveUP(gfx::PrimitiveType::TriangleList, static_cast<std::uint32_t>(n / 3),
                                               expanded, sizeof(ModelVertex));
                    }
                }
                break;
            }
            case TriangleSource::GroupBuffers:
                if (rt && rt->groupCounts[g] > 0 && rt->vertexBuffers[g]) {
                    device.SetStreamSource(0, rt->vertexBuffers[g], 0, kStrideType12);
                    device.DrawPrimitive(gfx::PrimitiveType::TriangleList, 0,
                                         static_cast<std::uint32_t>(rt->groupCounts[g] / 3));
                }
                break;
            case TriangleSource::Welded:
                if (rt && rt->groupCounts[g] > 0 && rt->indexBuffers[g] && rt->weldedSet) {
                    device.SetIndices(rt->indexBuffers[g]);
                    device.DrawIndexedPrimitive(gfx::PrimitiveType::TriangleList, 0, 0,
                                                static_cast<std::uint32_t>(rt->weldedSet->vertexCount), 0,
                                                static_cast<std::uint32_t>(rt->groupCounts[g] / 3));
                }
                break;
        }
        if (pointsOrLines) drawPointsAndLines(engine, faces, g, skinned);
    }
}

// Shading type 3's sub-meshes: every vertex blends the matrices of its sub-mesh's two bones on the device
// (one weight), each matrix carrying the vertex from its rest joint through the bone's pose into the world.
void drawBonePairSubmeshes(EngineContext& engine, gfx::Device& device, int o, const ModelSlot& m,
                           const ModelRuntime& rt) {
    const EngineState& st = engine.state();
    const ObjectTransform* t = o >= 0 && o < kObjectSlotCount ? st.objectTransforms[o].get() : nullptr;
    const Matrix world = t ? t->world : Matrix::identity();
    const int bones = std::min(m.boneCount, kMaxBones);
    auto boneMatrix = [&](std::int32_t bone) {
        if (bone < 0 || bone >= bones) bone = 0;  // as the processor skinning replaces a bone it lacks
        const Vec3 j = jointPosition(rt.pose, bone);
        return gfx::MatrixMultiply(gfx::MatrixMultiply(gfx::MatrixTranslation(-j.x, -j.y, -j.z), rt.pose.skinMatrices[bone]),
                                   world);
    };
    device.SetRenderState(gfx::RenderState::VertexBlend, gfx::Vb1Weights);
    device.SetFVF(kBonePairVertexFvf);
    for (int g = 0; g < groupCountOf(m); ++g) {
        bindGroupTexture(device, &rt, m.groups[g].textureIndex);
        for (const BonePairSubmesh& sub : rt.bonePairSet->groups[g]) {
            if (sub.indexCount <= 0 || !sub.indexBuffer || !sub.vertexBuffer) continue;
            device.SetTransform(gfx::TransformState::World, boneMatrix(sub.primaryBone));
            device.SetTransform(gfx::worldMatrix(1), boneMatrix(sub.secondaryBone));
            device.SetStreamSource(0, sub.vertexBuffer, 0, kStrideType3);
            device.SetIndices(sub.indexBuffer);
            device.DrawIndexedPrimitive(gfx::PrimitiveType::TriangleList, 0, 0,
                                        static_cast<std::uint32_t>(sub.vertexCount), 0,
                                        static_cast<std::uint32_t>(sub.indexCount / 3));
        }
    }
    device.SetRenderState(gfx::RenderState::VertexBlend, gfx::VbDisable);
    device.SetTransform(gfx::TransformState::World, world);
}

}  // namespace

RendererState::RendererState() = default;
RendererState::~RendererState() = default;

void setGroupTextureStages(EngineContext& engine, gfx::Device& device, const ModelSlot& m, int g, bool textureAnimation) {
    const ModelRuntime* rt = m.slotIndex >= 0 && m.slotIndex < kModelSlotCount ? engine.state().modelRuntimes[m.slotIndex].get() : nullptr;
    bindGroupTexture(device, rt, groupTextureIndex(m, g, textureAnimation));
    if (!toonAvailable(engine)) return;
    device.SetTexture(1, toonTexture(engine));
    device.SetTextureStageState(1, gfx::TextureStageState::ColorArg1, gfx::TaTexture);
    device.SetTextureStageState(1, gfx::TextureStageState::ColorArg2, gfx::TaCurrent);
    device.SetTextureStageState(1, gfx::TextureStageState::ColorOp, gfx::TopModulate);
}

bool toonAvailable(EngineContext& engine) { return engine.state().toon.available != 0; }
gfx::Texture* toonTexture(EngineContext& engine) { return engine.state().toon.texture; }

void applyDisplayModeState(EngineContext& engine, DisplayMode displayMode) {
    gfx::Device* device = engine.device();
    if (!device) return;
    std::uint32_t fill = 0, shade = 0;
    bool changes = true;
    switch (displayMode) {
        case DisplayMode::Hidden: changes = false; break;
        case DisplayMode::Points: fill = gfx::FillPoint, shade = gfx::ShadeGouraud; break;
        case DisplayMode::Wireframe: fill = gfx::FillWireframe, shade = gfx::ShadeGouraud; break;
        case DisplayMode::Flat: fill = gfx::FillSolid, shade = gfx::ShadeFlat; break;
        case DisplayMode::Smooth:
        case DisplayMode::Curved: fill = gfx::FillSolid, shade = gfx::ShadeGouraud; break;
    }
    // Modes past the named ones leave the state as it is.
    if (!changes || !namedDisplayMode(storedValue(displayMode))) return;
    device->SetRenderState(gfx::RenderState::FillMode, fill);
    device->SetRenderState(gfx::RenderState::ShadeMode, shade);
}

void setUpToonStage(EngineContext& engine) {
    gfx::Device* device = engine.device();
    if (!device) return;
    const Vec3 L = engine.state().lightPosition;
    const Vec3 up = (L.x == 0.0f && L.z == 0.0f) ? Vec3{-L.y, 0, 0} : Vec3{0, 1, 0};
    Matrix t = gfx::MatrixLookAtLH(Vec3{0, 0, 0}, L, up);
    t = gfx::MatrixMultiply(t, gfx::MatrixRotationX(-1.5707963f));
    t = gfx::MatrixMultiply(t, gfx::MatrixScaling(0.49f, -0.49f, 1.0f));
    t = gfx::MatrixMultiply(t, gfx::MatrixTranslation(0.5f, 0.5f, 0.0f));
    device->SetTransform(gfx::TransformState::Texture1, t);
    device->SetTextureStageState(1, gfx::TextureStageState::TexCoordIndex, gfx::kTciCameraSpaceNormal);
    device->SetTextureStageState(1, gfx::TextureStageState::TextureTransformFlags, gfx::TtfCount2);
}

namespace {
PrimitiveVertex primitiveVertex(const PrimitivePoint& p) {
    PrimitiveVertex v{};
    v.x = p.position.x, v.y = p.position.y, v.z = p.position.z;
    v.diffuse = (std::uint32_t(p.a) << 24) | (std::uint32_t(p.r) << 16) | (std::uint32_t(p.g) << 8) | p.b;
    v.u = p.uv.x, v.v = p.uv.y;
    return v;
}
void drawUnlit(EngineContext& engine, gfx::PrimitiveType type, const PrimitiveVertex* v) {
    gfx::Device* device = engine.device();
    if (!device) return;
    device->SetRenderState(gfx::RenderState::Lighting, 0);
    device->SetFVF(kBufferVertexFvf);
    device->DrawPrimitiveUP(type, 1, v, sizeof(PrimitiveVertex));
    device->SetRenderState(gfx::RenderState::Lighting, 1);
}
}  // namespace

void drawPoint3D(EngineContext& engine, const PrimitivePoint& p) {
    const PrimitiveVertex v[1] = {primitiveVertex(p)};
    drawUnlit(engine, gfx::PrimitiveType::PointList, v);
}

void drawLine3D(EngineContext& engine, const PrimitivePoint& p0, const PrimitivePoint& p1) {
    const PrimitiveVertex v[2] = {primitiveVertex(p0), primitiveVertex(p1)};
    drawUnlit(engine, gfx::PrimitiveType::LineList, v);
}

void drawTriangle3D(EngineContext& engine, const ModelVertex (&vertices)[3]) {
    gfx::Device* device = engine.device();
    if (!device) return;
    device->SetFVF(kModelVertexFvf);
    device->DrawPrimitiveUP(gfx::PrimitiveType::TriangleList, 1, vertices, sizeof(ModelVertex));
}

void DrawModel(EngineContext& engine, int o, ModelSlot& m) {
    gfx::Device* device = engine.device();
    if (!device) return;
    EngineState& st = engine.state();
    // The shown byte is read from the model slot of the object's own index; objects past the model
    // table, and objects whose own slot is empty, read it from the model they draw.
    const ModelSlot* shownSource = o >= 0 && o < kModelSlotCount && st.modelSlots[o] ? st.modelSlots[o].get() : &m;
    if (shownSource->shown == 0 || faceCountOf(m) == 0) return;

    switch (m.fillMode) {
        case FillStyle::Points: device->SetRenderState(gfx::RenderState::FillMode, gfx::FillPoint); break;
        case FillStyle::Wireframe: device->SetRenderState(gfx::RenderState::FillMode, gfx::FillWireframe); break;
        case FillStyle::Solid:
        case FillStyle::SolidToo: device->SetRenderState(gfx::RenderState::FillMode, gfx::FillSolid); break;
    }  // other values leave the fill state as it is
    const bool lit = !toonAvailable(engine) && rendererState(engine).lightingSwitch && m.lighting == 1;
    device->SetRenderState(gfx::RenderState::Lighting, lit ? 1 : 0);

    const ModelRuntime* rt = m.slotIndex >= 0 && m.slotIndex < kModelSlotCount ? st.modelRuntimes[m.slotIndex].get() : nullptr;
    const bool animated = m.animated != 0;
    switch (m.shadingType) {
        case ShadingType::Expanded:
            drawGroups(engine, *device, o, m, TriangleSource::KeptExpansion, nullptr, true, animated);
            break;
        case ShadingType::GroupBuffers:
            // Set once when any group has a buffer (a model whose group 0 is empty still draws its others).
            if (rt && std::any_of(rt->groupCounts.begin(), rt->groupCounts.end(), [](int c) { return c > 0; }))
                device->SetFVF(kBufferVertexFvf);
            drawGroups(engine, *device, o, m, TriangleSource::GroupBuffers, nullptr, true, animated);
            break;
        case ShadingType::Welded:
            if (rt && rt->vertexBuffers[0]) {
                device->SetFVF(kBufferVertexFvf);
                device->SetStreamSource(0, rt->vertexBuffers[0], 0, kStrideType12);
            }
            drawGroups(engine, *device, o, m, TriangleSource::Welded, nullptr, true, animated);
            break;
        case ShadingType::BonePairs:
            if (rt && rt->bonePairSet) drawBonePairSubmeshes(engine, *device, o, m, *rt);
            if (rt && rt->bonePairSet && static_cast<int>(rt->bonePairSet->mixedFaceMask.size()) >= faceCountOf(m))
                drawGroups(engine, *device, o, m, TriangleSource::Processor, rt->bonePairSet->mixedFaceMask.data(),
                           false, animated);
            break;
        case ShadingType::EffectSkinned:
            if (!drawEffectSkinned(engine, *device, o, m))  // bones beyond Bone.fx: skinned and drawn as type 0
                drawGroups(engine, *device, o, m, TriangleSource::Processor, nullptr, true, animated);
            break;
        case ShadingType::NormalMapTeapot: drawNormalMapTeapot(engine); break;
        case ShadingType::NormalMapGround: drawNormalMapGround(engine); break;
        case ShadingType::Displaced:
            // The displaced copy of the model's own slot; nothing until its build has made one.
            if (const ModelSlot* copy = displacedModelOf(st, m))
                drawGroups(engine, *device, o, m, TriangleSource::Processor, nullptr, true, false, copy);
            break;
    }
    // Any other type draws nothing, its points and lines neither.
    if (!namedShadingType(storedValue(m.shadingType))) sayUndrawnShadingType(engine, m);
    device->SetRenderState(gfx::RenderState::FillMode, gfx::FillSolid);
}

void drawObjects(EngineContext& engine) {
    gfx::Device* device = engine.device();
    if (!device) return;
    EngineState& st = engine.state();
    dropStaleExpansions(engine);
    for (int i = 0; i < kObjectSlotCount; ++i) {
        const ObjectSlot* object = st.objectSlots[i].get();
        if (!object || object->shown == 0) continue;
        const int mi = object->modelIndex;
        if (mi < 0 || mi >= kModelSlotCount || !st.modelSlots[mi]) continue;
        const ObjectTransform* t = st.objectTransforms[i].get();
        device->SetTransform(gfx::TransformState::World, t ? t->world : Matrix::identity());
        if (st.modelSlots[mi]->shadingType == ShadingType::EffectSkinned) setBoneEffectWorld(engine, t ? t->world : Matrix::identity());
        DrawModel(engine, i, *st.modelSlots[mi]);
    }
}

}  // namespace qv
