#include "render/effect_pass_2d.h"

#include "base/gfx/device.h"
#include "base/gfx/effect.h"
#include "render/effect_pipeline.h"
#include "render/effect_slots.h"
#include "render/effect_targets.h"
#include "render/render_frame.h"
#include "render/text_font.h"
#include "render/vertex_formats.h"
#include "world/context.h"
#include "world/engine_state.h"

namespace qv {

namespace {

constexpr float kPreviewSize = 96.0f;

// A fan of two triangles in back-buffer pixels, opaque white.
void drawPixelQuad(gfx::Device& device, float x0, float y0, float x1, float y1, float u1, float v1) {
    const OverlayVertex quad[4] = {{x0, y0, 0, 1, 0xFFFFFFFFu, 0, 0},
                                   {x1, y0, 0, 1, 0xFFFFFFFFu, u1, 0},
                                   {x1, y1, 0, 1, 0xFFFFFFFFu, u1, v1},
                                   {x0, y1, 0, 1, 0xFFFFFFFFu, 0, v1}};
    device.SetFVF(kOverlayVertexFvf);
    device.DrawPrimitiveUP(gfx::PrimitiveType::TriangleFan, 2, quad, sizeof(OverlayVertex));
}

void drawPreview(gfx::Device& device, gfx::Texture* texture, int row) {
    device.SetTexture(0, texture);
    const float y = kPreviewSize * static_cast<float>(row);
    drawPixelQuad(device, 0, y, kPreviewSize, y + kPreviewSize, 1, 1);
}

}  // namespace

void RunEffectPass2D(EngineContext& engine) {
    gfx::Device* device = engine.device();
    EngineState& st = engine.state();
    if (!device || !st.objectSlots[0]) return;
    applyDefaultRenderStates(*device);
    RunEffectPipeline(engine);

    EffectPathState& ep = effectPathState(engine);
    const EffectTargets& t = ep.targets;
    // The whole back buffer; the far edges of the picture stop at 0.99.
    const float w = static_cast<float>(st.screenWidth), h = static_cast<float>(st.screenHeight);
    ep.screenEffectTime += 0.001f;
    gfx::Effect* effect = effectOf(engine, kEffectSlot2D);
    std::uint32_t passes = 0;
    if (effect) {
        Pass2DNames& n = ep.names2D;
        if (const EffectSlot* slot = effectSlot(engine, kEffectSlot2D); slot && slot->loads != n.loads) {
            n.loads = slot->loads;
            n.time = effect->GetParameterByName("g_fTime");
        }
        effect->SetFloat(n.time, ep.screenEffectTime);
    }
    // The effect's default technique, none being chosen.
    if (effect && effect->Begin(&passes, 0)) {
        for (std::uint32_t p = 0; p < passes; ++p) {
            effect->BeginPass(p);
            device->SetTexture(0, t.colour[5]);
            drawPixelQuad(*device, 0, 0, w, h, 0.99f, 0.99f);
            effect->EndPass();
        }
        effect->End();
    } else {
        // HLSL_2D.fx is missing (its box has said so): the scene goes on the screen as it is.
        device->SetTexture(0, t.colour[5]);
        drawPixelQuad(*device, 0, 0, w, h, 0.99f, 0.99f);
    }

    // Colour target k in row k; row 1 shows the shadow map (colour target 1 is never drawn).
    for (int k : {0, 2, 3, 4, 5})
        if (t.colour[k]) drawPreview(*device, t.colour[k], k);
    if (t.shadowSurface) drawPreview(*device, t.shadowMap, 1);
}

bool renderEffectFrame(EngineContext& engine) {
    gfx::Device* device = engine.device();
    EffectPathState& ep = effectPathState(engine);
    if (ep.targets.mustCreate) createEffectTargets(engine);
    // HLSL_3D.fx is loaded before the scene begins so that a file that cannot be loaded leaves the
    // whole frame to the fixed-function path (its box shows once until the next release).
    if (!effectOf(engine, kEffectSlot3D)) return false;
    if (!device->BeginScene()) return true;
    RunEffectPass2D(engine);
    device->SetTransform(gfx::TransformState::World, Matrix::identity());
    device->SetTexture(0, nullptr);
    device->SetTexture(0, nullptr);
    drawTextQueue(engine);
    device->EndScene();
    return true;
}

}  // namespace qv
