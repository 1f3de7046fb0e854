#include "render/shadow_passes.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "anim/device_buffers.h"
#include "anim/model_pools.h"
#include "assets/image_loader.h"
#include "base/gfx/device.h"
#include "render/model_drawing.h"
#include "render/renderer_state.h"
#include "render/vertex_formats.h"
#include "world/context.h"
#include "base/math/matrix_ops.h"
#include "world/engine_state.h"

namespace qv {

namespace {

constexpr float kBlobScale = 5.0f;
constexpr float kBlobLift = 0.001f;      // per object index, so overlapping squares do not fight in depth
constexpr float kVolumeInset = 0.01f;    // animated corners sink a little along their normal
constexpr std::uint32_t kDarkeningFvf = gfx::FvfXyzrhw | gfx::FvfDiffuse;

struct DarkeningVertex {
    float x, y, z, rhw;
    std::uint32_t diffuse;
};
static_assert(sizeof(DarkeningVertex) == 20);

bool blobStyle(DrawStyle s) { return s == DrawStyle::BlobShadow || s == DrawStyle::BlobShadowToo; }
bool flatStyle(DrawStyle s) { return s == DrawStyle::FlatShadow || s == DrawStyle::FlatShadowToo; }

// The model an object draws, or null.
ModelSlot* modelOfObject(EngineState& st, const ObjectSlot& object) {
    const int mi = object.modelIndex;
    return mi >= 0 && mi < kModelSlotCount ? st.modelSlots[mi].get() : nullptr;
}

Matrix worldOf(const EngineState& st, int i) {
    const ObjectTransform* t = st.objectTransforms[i].get();
    return t ? t->world : Matrix::identity();
}

// Positions as the shadows read them: skinned when the model is animated and the skinned copy covers
// the pool, else the model's own.
const std::vector<Vec3>& shadowPositions(const ModelSlot& m, std::int32_t& count) {
    const int n = positionCountOf(m);
    if (m.animated != 0 && static_cast<int>(m.skinnedPositions.size()) >= n) {
        count = n;
        return m.skinnedPositions;
    }
    count = m.positionCount;
    return m.positions;
}

void loadBlobTexture(EngineContext& engine, ShadowPassState& s) {
    s.blobTextureTried = true;
    // "%s\System\shadow2d.png" under the data folder, colour-keyed with a full mip chain.
    const std::string path = engine.state().dataFolder + "\\System\\shadow2d.png";
    float size[2];
    if (const Result r = loadImage(engine, s.blobTexture, path, size); !r)
        engine.log("blob shadows are drawn untextured: %s", r.message.c_str());
}

ModelVertex blobVertex(float x, float y, float z, float u, float v) {
    return ModelVertex{x, y, z, 0, 1, 0, 0xFFFFFFFFu, 0, u, v};
}

// The 4 corners of the darkening quad over a width x height screen, in strip order.
bool fillDarkeningQuad(gfx::VertexBuffer& quad, float width, float height) {
    auto* v = static_cast<DarkeningVertex*>(quad.Lock());
    if (!v) return false;
    v[0] = {0, height, 0, 1, kShadowColour};
    v[1] = {0, 0, 0, 1, kShadowColour};
    v[2] = {width, height, 0, 1, kShadowColour};
    v[3] = {width, 0, 0, 1, kShadowColour};
    quad.Unlock();
    return true;
}

// The quad is made on first use. It is made again when the screen size has changed since: a quad of
// the old size would darken only part of a larger screen.
bool ensureDarkeningQuad(EngineContext& engine, gfx::Device& device, ShadowPassState& s) {
    const EngineState& st = engine.state();
    if (s.darkeningQuad && s.quadWidth == st.screenWidth && s.quadHeight == st.screenHeight) return true;
    if (s.darkeningQuad) s.darkeningQuad->Release();
    s.darkeningQuad = device.CreateVertexBuffer(4 * sizeof(DarkeningVertex), kDarkeningFvf);
    if (!s.darkeningQuad) return false;
    if (!fillDarkeningQuad(*s.darkeningQuad, static_cast<float>(st.screenWidth), static_cast<float>(st.screenHeight))) {
        s.darkeningQuad->Release();
        s.darkeningQuad = nullptr;
        return false;
    }
    s.quadWidth = st.screenWidth, s.quadHeight = st.screenHeight;
    return true;
}

// Where a volume corner comes from. Animated models read their skinned positions sunk a little along
// the smooth normals, or (shading type 2) the skinned positions of their welded vertices.
enum class CornerFrom { Positions, Sunk, Welded };

struct VolumeCorners {
    CornerFrom from = CornerFrom::Positions;
    const Vec3* positions = nullptr;  // by position index
    std::uint32_t positionCount = 0;
    const Vec3* normals = nullptr;    // sink along these (Sunk)
    const WeldedVertexSet* welded = nullptr;
    std::array<std::int32_t, kMaxGroups> groupCursor{};  // the welded face of each group met next

    VolumeCorners(const ModelSlot& m, const ModelRuntime& rt) {
        const int n = positionCountOf(m);
        positions = m.positions.data(), positionCount = static_cast<std::uint32_t>(n);
        if (m.animated == 0) return;
        if (m.shadingType == ShadingType::Welded && rt.weldedSet && rt.weldedSet->hasSkinnedPositions &&
            rt.weldedSet->skinnedPositions.size() >= static_cast<std::size_t>(std::max(rt.weldedSet->vertexCount, 0))) {
            from = CornerFrom::Welded;
            welded = rt.weldedSet.get();
        } else if (static_cast<int>(m.skinnedPositions.size()) >= n) {
            positions = m.skinnedPositions.data();
            if (static_cast<int>(m.smoothNormals.size()) >= n) from = CornerFrom::Sunk, normals = m.smoothNormals.data();
        }
    }

    template <CornerFrom kind>
    Vec3 at(std::int32_t p) const {
        if (static_cast<std::uint32_t>(p) >= positionCount) return Vec3{};
        const Vec3& q = positions[p];
        if constexpr (kind == CornerFrom::Sunk) {
            const Vec3& n = normals[p];
            return Vec3{q.x - kVolumeInset * n.x, q.y - kVolumeInset * n.y, q.z - kVolumeInset * n.z};
        }
        return q;
    }

    // The corners of face f (3 or 4 of them); false when the welded set has no face for it.
    template <CornerFrom kind>
    bool corners(const Face& f, int n, Vec3 (&out)[4]) {
        if constexpr (kind != CornerFrom::Welded) {
            for (int k = 0; k < n; ++k) out[k] = at<kind>(f.corners[k].position);
            return true;
        } else {
            if (f.group < 0 || f.group >= kMaxGroups) return false;
            const auto& list = welded->groupFaces[f.group];
            const std::int32_t i = groupCursor[f.group]++;
            if (i < 0 || i >= static_cast<std::int32_t>(list.size())) return false;
            const IndexedFace& face = list[i];
            for (int k = 0; k < n; ++k) {
                const std::int32_t v = face.vertex[k];
                out[k] = v >= 0 && v < welded->vertexCount ? welded->skinnedPositions[v] : Vec3{};
            }
            return true;
        }
    }
};

// Writes the extruded quads of the three edges of triangle (a, b, c): per edge (p, q) the positions
// p, q, p - 10L, q, q - 10L, p - 10L.
inline void writeEdges(Vec3* __restrict out, const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& away) {
    // Built in registers and stored as one block of 54 floats, so the stores go out whole.
    const float ax = a.x, ay = a.y, az = a.z, bx = b.x, by = b.y, bz = b.z, cx = c.x, cy = c.y, cz = c.z;
    const float a2x = ax - away.x, a2y = ay - away.y, a2z = az - away.z;
    const float b2x = bx - away.x, b2y = by - away.y, b2z = bz - away.z;
    const float c2x = cx - away.x, c2y = cy - away.y, c2z = cz - away.z;
    const float v[54] = {ax,  ay,  az,  bx, by, bz, a2x, a2y, a2z, bx, by, bz, b2x, b2y, b2z, a2x, a2y, a2z,
                         bx,  by,  bz,  cx, cy, cz, b2x, b2y, b2z, cx, cy, cz, c2x, c2y, c2z, b2x, b2y, b2z,
                         cx,  cy,  cz,  ax, ay, az, c2x, c2y, c2z, ax, ay, az, a2x, a2y, a2z, c2x, c2y, c2z};
    static_assert(sizeof(Vec3) == 12);
    std::memcpy(out, v, sizeof v);
}

template <CornerFrom kind>
std::size_t gatherLit(const ModelSlot& m, VolumeCorners& source, const Vec3& light, Vec3* __restrict out,
                      long& gatheredSoFar) {
    const Vec3 away{kVolumeExtrusion * light.x, kVolumeExtrusion * light.y, kVolumeExtrusion * light.z};
    const int faceCount = faceCountOf(m);
    const Face* faces = m.faces.data();
    std::size_t used = 0;
    long gathered = gatheredSoFar;  // a local: the writes below cannot be taken to change it
    for (int f = 0; f < faceCount; ++f) {
        const Face& face = faces[f];
        const int n = cornerCountOf(face);
        if (n < 3) continue;
        if (gathered + 6 >= kVolumeGatherLimit) break;
        gathered += 3 * (n - 2);
        Vec3 c[4];
        if (!source.corners<kind>(face, n, c)) continue;
        for (int t = 0; t + 2 < n; ++t) {
            const Vec3& a = c[0];
            const Vec3& b = c[t + 1];
            const Vec3& d = c[t + 2];
            const float e1x = b.x - a.x, e1y = b.y - a.y, e1z = b.z - a.z;
            const float e2x = d.x - b.x, e2y = d.y - b.y, e2z = d.z - b.z;
            const float lit = (e1y * e2z - e1z * e2y) * light.x + (e1z * e2x - e1x * e2z) * light.y +
                              (e1x * e2y - e1y * e2x) * light.z;
            if (!(lit >= 0.0f)) continue;
            writeEdges(out + used, a, b, d, away);
            used += 18;
        }
    }
    gatheredSoFar = gathered;
    return used;
}

// Gathers the lit triangles of one object's model into its volume array; `gathered` counts the corner
// vertices taken over all objects of the frame and stops the gathering at its limit. The array grows
// to the most this model can give within the limit, once.
std::int32_t buildVolume(const ModelSlot& m, const ModelRuntime& rt, const Vec3& light, std::vector<Vec3>& volume,
                         std::vector<Vec3>& sunk, long& gathered) {
    if (gathered + 6 >= kVolumeGatherLimit) return 0;  // the frame's gathering has stopped
    const long left = std::max<long>(kVolumeGatherLimit - gathered, 0);
    const long triangles = std::min<long>(2L * faceCountOf(m), left / 3 + 2);
    const std::size_t room = static_cast<std::size_t>(triangles) * 18;
    if (volume.size() < room) volume.resize(room);
    VolumeCorners source(m, rt);
    if (source.from == CornerFrom::Sunk) {
        // Sunk once per position rather than at each of the corners that share it.
        if (sunk.size() < source.positionCount) sunk.resize(source.positionCount);
        for (std::uint32_t p = 0; p < source.positionCount; ++p) sunk[p] = source.at<CornerFrom::Sunk>(static_cast<std::int32_t>(p));
        source.positions = sunk.data();
        source.from = CornerFrom::Positions;
    }
    switch (source.from) {
        case CornerFrom::Positions: return static_cast<std::int32_t>(gatherLit<CornerFrom::Positions>(m, source, light, volume.data(), gathered));
        case CornerFrom::Sunk: return static_cast<std::int32_t>(gatherLit<CornerFrom::Sunk>(m, source, light, volume.data(), gathered));
        case CornerFrom::Welded: return static_cast<std::int32_t>(gatherLit<CornerFrom::Welded>(m, source, light, volume.data(), gathered));
    }
    return 0;
}

void drawVolumes(gfx::Device& device, const EngineState& st, const ShadowPassState& s) {
    device.SetFVF(gfx::FvfXyz);
    for (int i = 0; i < kObjectSlotCount; ++i) {
        if (s.volumeCounts[i] <= 0) continue;
        device.SetTransform(gfx::TransformState::World, worldOf(st, i));
        device.DrawPrimitiveUP(gfx::PrimitiveType::TriangleList, static_cast<std::uint32_t>(s.volumeCounts[i] / 3),
                               s.volumes[i].data(), sizeof(Vec3));
    }
}

}  // namespace

ShadowPassState::~ShadowPassState() {
    if (blobTexture) blobTexture->Release();
    if (darkeningQuad) darkeningQuad->Release();
}

ShadowPassState& shadowPassState(EngineContext& engine) {
    RendererState& rs = rendererState(engine);
    if (!rs.shadowPasses) rs.shadowPasses = std::make_unique<ShadowPassState>();
    return static_cast<ShadowPassState&>(*rs.shadowPasses);
}

bool flattenedShadowMatrix(const Vec3& direction, Matrix& out) {
    if (!(direction.y != 0.0f) || !std::isfinite(direction.x / direction.y) || !std::isfinite(direction.z / direction.y))
        return false;
    out = planarShadowMatrix(direction.x, direction.y, direction.z);
    return true;
}

void drawBlobShadows(EngineContext& engine) {
    gfx::Device* device = engine.device();
    if (!device) return;
    EngineState& st = engine.state();
    ShadowPassState* s = nullptr;
    std::uint32_t lighting = 0;
    for (int i = 0; i < kObjectSlotCount; ++i) {
        const ObjectSlot* object = st.objectSlots[i].get();
        if (!object) continue;
        const ModelSlot* m = modelOfObject(st, *object);
        if (!m || !blobStyle(m->drawStyle)) continue;
        if (!s) {
            s = &shadowPassState(engine);
            if (!s->blobTextureTried) loadBlobTexture(engine, *s);
            // The squares are drawn unlit: the texture's own shade, whatever the object pass left.
            lighting = device->GetRenderState(gfx::RenderState::Lighting);
            device->SetRenderState(gfx::RenderState::Lighting, 0);
        }
        const float size = m->shadowSize * kBlobScale;
        const float y = static_cast<float>(i) * kBlobLift + m->shadowHeightOffset;
        device->SetTexture(0, s->blobTexture);
        device->SetTransform(gfx::TransformState::World, worldOf(st, i));
        const ModelVertex c1 = blobVertex(-size, y, size, 0, 0), c2 = blobVertex(size, y, size, 1, 0),
                          c3 = blobVertex(size, y, -size, 1, 1), c4 = blobVertex(-size, y, -size, 0, 1);
        const ModelVertex first[3] = {c1, c2, c3};
        const ModelVertex second[3] = {c1, c3, c4};
        drawTriangle3D(engine, first);
        drawTriangle3D(engine, second);
    }
    if (s) device->SetRenderState(gfx::RenderState::Lighting, lighting);
}

void drawFlattenedShadows(EngineContext& engine) {
    gfx::Device* device = engine.device();
    if (!device) return;
    EngineState& st = engine.state();
    bool any = false;
    for (int i = 0; i < kObjectSlotCount; ++i) {
        const ObjectSlot* object = st.objectSlots[i].get();
        if (!object) continue;
        ModelSlot* m = modelOfObject(st, *object);
        if (!m || !flatStyle(m->drawStyle)) continue;
        any = true;
        m->shadowDirection = Vec3{0, 1.0f, 0};  // the shadow falls straight down
        Matrix P;
        if (!flattenedShadowMatrix(m->shadowDirection, P)) {
            ShadowPassState& s = shadowPassState(engine);
            if (!s.flatDirectionSaid) {
                s.flatDirectionSaid = true;
                engine.log("model %d: its shadow direction runs along the floor; no flattened shadow", m->slotIndex);
            }
            continue;
        }
        device->SetTransform(gfx::TransformState::World, worldOf(st, i));
        device->SetRenderState(gfx::RenderState::FillMode, gfx::FillSolid);
        device->SetRenderState(gfx::RenderState::Lighting, 0);
        device->SetTexture(0, nullptr);

        std::int32_t positionCount = 0;
        const std::vector<Vec3>& positions = shadowPositions(*m, positionCount);
        const int faceCount = faceCountOf(*m);
        RendererState& rs = rendererState(engine);
        const std::size_t cap = static_cast<std::size_t>(std::max(st.maxVertices, 1)) * 6;
        const std::size_t needed = std::min(static_cast<std::size_t>(faceCount) * 6, cap);
        if (rs.vertexScratch.size() < needed) rs.vertexScratch.resize(needed);
        ModelVertex* out = rs.vertexScratch.data();
        const std::size_t room = rs.vertexScratch.size();
        const float y = m->shadowHeightOffset;
        std::size_t count = 0;
        for (int f = 0; f < faceCount; ++f) {
            const Face& face = m->faces[f];
            const int n = cornerCountOf(face);
            if (n < 3) continue;
            if (count + 3 * static_cast<std::size_t>(n - 2) > room) break;
            auto vertex = [&](const Corner& c) {
                const Vec3& p = poolAt(positions, positionCount, c.position);
                const Vec2& uv = poolAt(m->uvs, m->uvCount, c.uv);
                const float x = p.x * P.m[0] + p.y * P.m[4] + p.z * P.m[8] + P.m[12];
                const float z = p.x * P.m[2] + p.y * P.m[6] + p.z * P.m[10] + P.m[14];
                return ModelVertex{x, y, z, 0, -1, 0, 0xFF000000u, 0, uv.x, uv.y};
            };
            for (int t = 0; t + 2 < n; ++t) {
                out[count++] = vertex(face.corners[0]);
                out[count++] = vertex(face.corners[t + 1]);
                out[count++] = vertex(face.corners[t + 2]);
            }
        }
        if (count > 0) {
            device->SetFVF(kModelVertexFvf);
            device->DrawPrimitiveUP(gfx::PrimitiveType::TriangleList, static_cast<std::uint32_t>(count / 3), out,
                                    sizeof(ModelVertex));
        }
    }
    if (any) device->SetRenderState(gfx::RenderState::FillMode, gfx::FillSolid);
}

long buildShadowVolumes(EngineContext& engine) {
    EngineState& st = engine.state();
    ShadowPassState& s = shadowPassState(engine);
    long gathered = 0, total = 0;
    for (int i = 0; i < kObjectSlotCount; ++i) {
        s.volumeCounts[i] = 0;
        const ObjectSlot* object = st.objectSlots[i].get();
        if (!object || object->shown == 0) continue;
        const int mi = object->modelIndex;
        if (mi < 0 || mi >= kModelSlotCount || !st.modelSlots[mi] || !st.modelRuntimes[mi]) continue;
        const ModelSlot& m = *st.modelSlots[mi];
        if (m.drawStyle != DrawStyle::ShadowVolume) continue;
        // The light point in the model's own space; an object squashed flat has none.
        Matrix inverse;
        if (!matrixInverse(worldOf(st, i), inverse)) continue;
        const Vec4 l = transformVec4(Vec4{st.lightPosition.x, st.lightPosition.y, st.lightPosition.z, 1.0f}, inverse);
        s.volumeCounts[i] = buildVolume(m, *st.modelRuntimes[mi], Vec3{l.x, l.y, l.z}, s.volumes[i], s.sunkPositions, gathered);
        total += s.volumeCounts[i];
    }
    return total;
}

void drawShadowVolumes(EngineContext& engine) {
    gfx::Device* device = engine.device();
    EngineState& st = engine.state();
    if (!device || !st.useStencil || st.shaderLevel <= 0) return;
    ShadowPassState& s = shadowPassState(engine);
    if (!ensureDarkeningQuad(engine, *device, s)) return;  // tried again next frame
    buildShadowVolumes(engine);

    using gfx::RenderState;
    gfx::Device& d = *device;
    d.SetRenderState(RenderState::ZWriteEnable, 0);
    d.SetRenderState(RenderState::StencilEnable, 1);
    d.SetRenderState(RenderState::ShadeMode, gfx::ShadeFlat);
    d.SetRenderState(RenderState::StencilFunc, gfx::CmpAlways);
    d.SetRenderState(RenderState::StencilZFail, gfx::StencilKeep);
    d.SetRenderState(RenderState::StencilFail, gfx::StencilKeep);
    d.SetRenderState(RenderState::StencilRef, 1);
    d.SetRenderState(RenderState::StencilMask, 0xFFFFFFFFu);
    d.SetRenderState(RenderState::StencilWriteMask, 0xFFFFFFFFu);
    d.SetRenderState(RenderState::StencilPass, gfx::StencilIncr);
    // Counted in the stencil only: nothing visible is written. The volumes have no texture coordinates:
    // a texture left bound (a blob square's, keyed out where they would sample it) would fail the alpha
    // test and leave the stencil uncounted, so none is bound.
    d.SetTexture(0, nullptr);
    d.SetRenderState(RenderState::AlphaBlendEnable, 1);
    d.SetRenderState(RenderState::SrcBlend, gfx::BlendZero);
    d.SetRenderState(RenderState::DestBlend, gfx::BlendOne);
    drawVolumes(d, st, s);
    d.SetRenderState(RenderState::CullMode, gfx::CullCW);
    d.SetRenderState(RenderState::StencilPass, gfx::StencilDecr);
    drawVolumes(d, st, s);
    d.SetRenderState(RenderState::ShadeMode, gfx::ShadeGouraud);
    d.SetRenderState(RenderState::CullMode, gfx::CullCCW);
    d.SetRenderState(RenderState::ZWriteEnable, 1);
    d.SetRenderState(RenderState::StencilEnable, 0);
    d.SetRenderState(RenderState::AlphaBlendEnable, 0);

    // Darken every pixel the volumes counted at least once.
    d.SetRenderState(RenderState::ZEnable, 0);
    d.SetRenderState(RenderState::StencilEnable, 1);
    d.SetRenderState(RenderState::FogEnable, 0);
    d.SetRenderState(RenderState::AlphaBlendEnable, 1);
    d.SetRenderState(RenderState::SrcBlend, gfx::BlendSrcAlpha);
    d.SetRenderState(RenderState::DestBlend, gfx::BlendInvSrcAlpha);
    using gfx::TextureStageState;
    d.SetTextureStageState(0, TextureStageState::ColorArg1, gfx::TaTexture);
    d.SetTextureStageState(0, TextureStageState::ColorArg2, gfx::TaDiffuse);
    d.SetTextureStageState(0, TextureStageState::ColorOp, gfx::TopModulate);
    d.SetTextureStageState(0, TextureStageState::AlphaArg1, gfx::TaTexture);
    d.SetTextureStageState(0, TextureStageState::AlphaArg2, gfx::TaDiffuse);
    d.SetTextureStageState(0, TextureStageState::AlphaOp, gfx::TopModulate);
    d.SetRenderState(RenderState::StencilRef, 1);
    d.SetRenderState(RenderState::StencilFunc, gfx::CmpLessEqual);
    d.SetRenderState(RenderState::StencilPass, gfx::StencilKeep);
    // The last texture a model or a shadow bound would tint the quad (or, keyed, hide it): none is used.
    d.SetTexture(0, nullptr);
    d.SetFVF(kDarkeningFvf);
    d.SetStreamSource(0, s.darkeningQuad, 0, sizeof(DarkeningVertex));
    d.DrawPrimitive(gfx::PrimitiveType::TriangleStrip, 0, 2);
    d.SetRenderState(RenderState::ZEnable, gfx::ZbTrue);
    d.SetRenderState(RenderState::StencilEnable, 0);
}

}  // namespace qv
