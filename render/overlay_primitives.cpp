/*
 * Turns design-space points into screen vertices and draws them at once from a stack array.
 * Position scales come from the renderer state; texture and blending are whatever the caller has
 * set on the device.
 */
#include "render/overlay_primitives.h"

#include "world/context.h"
#include "base/gfx/device.h"
#include "render/renderer_state.h"

namespace qv {

namespace {

// N fixes the array size at compile time, and count must fit it: four points as a fan give two
// triangles.
template <std::size_t N>
void drawPoints(EngineContext& engine, const OverlayPoint (&points)[N], gfx::PrimitiveType type, std::uint32_t count) {
    gfx::Device* device = engine.device();
    if (!device) return;
    const RendererState& rs = rendererState(engine);
    OverlayVertex v[N];
    for (std::size_t i = 0; i < N; ++i) {
        const OverlayPoint& p = points[i];
        // The masks keep an oversized channel from spilling into its neighbour, so a red of 256
        // becomes 0. Alpha 128 with pure red packs to 0x80FF0000.
        v[i] = OverlayVertex{p.x * rs.overlayScaleX, p.y * rs.overlayScaleY, 0.0f, 1.0f,
                             (static_cast<std::uint32_t>(p.a) << 24) | (static_cast<std::uint32_t>(p.r & 0xFF) << 16) |
                                 (static_cast<std::uint32_t>(p.g & 0xFF) << 8) | static_cast<std::uint32_t>(p.b & 0xFF),
                             p.u, p.v};
    }
    device->SetFVF(kOverlayVertexFvf);
    device->DrawPrimitiveUP(type, count, v, sizeof(OverlayVertex));
}

}  // namespace

void drawOverlayLine(EngineContext& engine, const OverlayPoint (&points)[2]) {
    drawPoints(engine, points, gfx::PrimitiveType::LineList, 1);
}

void drawOverlayTriangle(EngineContext& engine, const OverlayPoint (&points)[3]) {
    drawPoints(engine, points, gfx::PrimitiveType::TriangleList, 1);
}

void drawOverlayQuad(EngineContext& engine, const OverlayPoint (&points)[4]) {
    drawPoints(engine, points, gfx::PrimitiveType::TriangleFan, 2);
    if (gfx::Device* device = engine.device()) device->SetRenderState(gfx::RenderState::DestBlend, gfx::BlendInvSrcAlpha);
}

}  // namespace qv
