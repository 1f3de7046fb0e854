/*
 * Builds and draws the shells on the CPU, one group at a time. For each flagged model
 * drawSimplePass sets the transform, fill and lighting states, then lets expandShell write a
 * group's triangles into the vertex scratch of the shared renderer state, reading corners through
 * a ShellSource. The scratch is drawn at once and reused for the next group. Lighting and solid
 * fill are switched on again at the end, whatever they were before.
 */
#include "render/simple_pass.h"

#include <algorithm>

#include "anim/model_pools.h"
#include "base/gfx/device.h"
#include "render/model_drawing.h"
#include "render/renderer_state.h"
#include "render/vertex_formats.h"
#include "world/context.h"
#include "world/engine_state.h"

namespace qv {

namespace {

// Opaque black, carried as the vertex colour, which is why the pass turns lighting off.
constexpr std::uint32_t kShellColour = 0xFF000000u;

void applyFillStyle(gfx::Device& device, FillStyle fill) {
    switch (fill) {
        case FillStyle::Points: device.SetRenderState(gfx::RenderState::FillMode, gfx::FillPoint); break;
        case FillStyle::Wireframe: device.SetRenderState(gfx::RenderState::FillMode, gfx::FillWireframe); break;
        case FillStyle::Solid:
        case FillStyle::SolidToo: device.SetRenderState(gfx::RenderState::FillMode, gfx::FillSolid); break;
    }  // other values leave the fill state as it is
}

// Where the shell's corners read from: the skinned positions and smooth normals of an animated model
// (when they cover its pool), else its own positions with the face normal (flat groups) or its normals.
struct ShellSource {
    // The model and its pools are borrowed, so a source must not outlive the model or a change to
    // its pools.
    const ModelSlot& m;
    const std::vector<Vec3>* positions;
    std::int32_t positionCount;
    const std::vector<Vec3>* smooth = nullptr;
    // The offset already in model units: an inflation of 2 on the model arrives here as 2 * 0.05 =
    // 0.1.
    float inflation;

    ShellSource(const ModelSlot& model, float k) : m(model), inflation(k) {
        const int n = positionCountOf(m);
        // A skinned pool shorter than the position count is not used at all, so one shell never
        // mixes skinned and unskinned corners.
        const bool skinned = m.animated != 0 && static_cast<int>(m.skinnedPositions.size()) >= n;
        positions = skinned ? &m.skinnedPositions : &m.positions;
        positionCount = skinned ? n : m.positionCount;
        if (skinned) smooth = &m.smoothNormals;
    }

    ModelVertex vertex(const Face& f, const Corner& c, bool flat) const {
        const Vec3& p = poolAt(*positions, positionCount, c.position);
        // Smooth normals are looked up by position index, so faces sharing a position push it to
        // the same place and the shell stays joined there. A flat group moves each face along its
        // own normal instead. The smooth normals win even in a flat group.
        const Vec3& n = smooth ? poolAt(*smooth, positionCount, c.position)
                               : (flat ? f.normal : poolAt(m.normals, m.normalCount, c.normal));
        const Vec2& uv = poolAt(m.uvs, m.uvCount, c.uv);
        return ModelVertex{p.x + inflation * n.x, p.y + inflation * n.y, p.z + inflation * n.z, n.x, n.y, n.z,
                           kShellColour, 0, uv.x, uv.y};
    }
};

// The shell of group g into `out` (room for every face of the group as a mirrored quad); the count.
std::size_t expandShell(const ShellSource& src, int g, ModelVertex* out, std::size_t room) {
    const Group& group = src.m.groups[g];
    const bool flat = group.displayMode == DisplayMode::Flat;
    const bool mirror = group.mirror == 1;
    const int faceCount = faceCountOf(src.m);
    std::size_t count = 0;
    for (int f = 0; f < faceCount; ++f) {
        const Face& face = src.m.faces[f];
        if (face.group != g) continue;
        const int n = cornerCountOf(face);
        if (n < 3) continue;
        // A face of n corners fans into n - 2 triangles: a pentagon needs 9 vertices, or 18 when
        // mirrored.
        const std::size_t need = 3 * static_cast<std::size_t>(n - 2) * (mirror ? 2 : 1);
        // Checked for the whole face, mirrored half included, before anything is written; when
        // room runs out the group ends at the last complete face.
        if (count + need > room) break;
        const std::size_t first = count;
        // The front fan with its winding reversed: (n-1, n-2-t, n-3-t).
        for (int t = 0; t + 2 < n; ++t) {
            // For a quad this writes corners 3, 2, 1 and then 3, 1, 0, both running against the
            // face's own corner order.
            out[count++] = src.vertex(face, face.corners[n - 1], flat);
            out[count++] = src.vertex(face, face.corners[n - 2 - t], flat);
            out[count++] = src.vertex(face, face.corners[n - 3 - t], flat);
        }
        if (mirror) {
            // Fixed before the loop because count grows as the copies are appended; only this
            // face's front triangles are read.
            const std::size_t end = count;
            for (std::size_t t = first; t < end; t += 3)
                for (int k = 2; k >= 0; --k) {
                    // Negating x turns the winding round, so the corners are also copied last to
                    // first: a, b, c becomes c', b', a', which faces the same way as the front
                    // half.
                    ModelVertex v = out[t + k];
                    v.x = -v.x;
                    v.nx = -v.nx;
                    out[count++] = v;
                }
        }
    }
    return count;
}

}  // namespace

void drawSimplePass(EngineContext& engine) {
    gfx::Device* device = engine.device();
    if (!device) return;
    EngineState& st = engine.state();
    for (int i = 0; i < kModelSlotCount; ++i) {
        ModelSlot* m = st.modelSlots[i].get();
        if (!m || m->simplePass != 1) continue;
        const ObjectTransform* t = st.objectTransforms[i].get();
        if (!st.objectSlots[i] || !t) continue;
        device->SetTransform(gfx::TransformState::World, t->world);
        applyFillStyle(*device, m->fillMode);
        device->SetRenderState(gfx::RenderState::Lighting, 0);
        const ShellSource src(*m, m->simplePassInflation * kSimplePassInflationUnit);
        const ModelRuntime* rt = st.modelRuntimes[i].get();
        RendererState& rs = rendererState(engine);
        // Six vertices per unit of maxVertices at most. The 12 below is a mirrored quad, 2
        // triangles * 3 corners * 2 halves, so 100 faces ask for 1200 vertices, cut to 900 if
        // maxVertices is 150. Faces with more corners can exceed the estimate, and expandShell's
        // room check then ends the group.
        const std::size_t cap = static_cast<std::size_t>(std::max(st.maxVertices, 1)) * 6;
        const std::size_t needed = std::min(static_cast<std::size_t>(faceCountOf(*m)) * 12, cap);
        // Only ever grows here, so later models and frames reuse the storage.
        if (rs.vertexScratch.size() < needed) rs.vertexScratch.resize(needed);
        for (int g = 0; g < groupCountOf(*m); ++g) {
            const Group& group = m->groups[g];
            if (group.displayMode == DisplayMode::Hidden) continue;
            // Index 0 binds its handle too (the object pass leaves index 0 untextured).
            const int ti = group.textureIndex;
            // A model without runtime data, or an index outside the table, unbinds the texture so
            // that the previous group's does not carry over.
            device->SetTexture(0, rt && ti >= 0 && ti < kMaxTextures ? rt->textures[ti] : nullptr);
            const std::size_t n = expandShell(src, g, rs.vertexScratch.data(), rs.vertexScratch.size());
            if (n == 0) continue;
            applyDisplayModeState(engine, group.displayMode);
            device->SetFVF(kModelVertexFvf);
            // The vertices are read during the call, so the next group may overwrite the scratch.
            device->DrawPrimitiveUP(gfx::PrimitiveType::TriangleList, static_cast<std::uint32_t>(n / 3),
                                    rs.vertexScratch.data(), sizeof(ModelVertex));
        }
    }
    // Reached even when no model was drawn. The world matrix, texture and vertex format stay as
    // the last shell left them.
    device->SetRenderState(gfx::RenderState::Lighting, 1);
    device->SetRenderState(gfx::RenderState::FillMode, gfx::FillSolid);
}

}  // namespace qv
