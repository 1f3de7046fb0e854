/*
 * Turns the layers of loaded animation slots into textured overlay quads. Layer matrices are
 * composed first, because the drawing step only reads each layer's world matrix. Each drawable
 * layer is then submitted on its own, so later slots and layers are drawn after earlier ones.
 */
#include "render/animation_drawing.h"

#include "anim/animation_slot_playback.h"
#include "anim/model_pools.h"
#include "base/gfx/device.h"
#include "render/overlay_primitives.h"
#include "world/context.h"
#include "world/animation_slot.h"
#include "world/engine_state.h"
#include "world/truncate_to_int.h"
#include "base/math/matrix_ops.h"

namespace qv {

namespace {

void drawLayers(EngineContext& engine, gfx::Device& device, const AnimationSlot& a) {
    static const float kUv[4][2] = {{0.01f, 0.01f}, {0.99f, 0.01f}, {0.99f, 0.99f}, {0.01f, 0.99f}};
    // Layer 0 is never drawn, which is why drawAnimations skips slots with a layer count below
    // two.
    for (int i = 1; i < static_cast<int>(a.layers.size()); ++i) {
        const AnimationLayer& layer = a.layers[static_cast<std::size_t>(i)];
        const LayerState& s = layer.state;
        if (s.visible != 1 || s.image < 0 || s.image >= a.imageCount()) continue;
        const AnimationImage& image = a.images[static_cast<std::size_t>(s.image)];
        if (!image.texture) continue;
        const float w = static_cast<float>(image.width), h = static_cast<float>(image.height);
        const float px = static_cast<float>(image.pivotX), py = static_cast<float>(image.pivotY);
        // Makes the pivot the local origin: a 64 x 32 image with pivot (32, 16) spans -32..32 by
        // -16..16.
        const float corners[4][2] = {{-px, -py}, {w - px, -py}, {w - px, h - py}, {-px, h - py}};
        OverlayPoint quad[4];
        for (int c = 0; c < 4; ++c) {
            const Vec3 p = transformPoint(Vec3{corners[c][0], corners[c][1], 0}, layer.world);
            // Truncation follows the screen offset, so corners land on whole pixels: -32 + 100.5 =
            // 68.5 is drawn at 68.
            quad[c] = OverlayPoint{static_cast<float>(truncateToInt(p.x + a.screenX)), static_cast<float>(truncateToInt(p.y + a.screenY)),
                                   s.red, s.green, s.blue, s.alpha, kUv[c][0], kUv[c][1]};
        }
        device.SetTexture(0, image.texture);
        drawOverlayQuad(engine, quad);
    }
}

}  // namespace

void drawAnimations(EngineContext& engine) {
    // Stands before the device check, so the matrices are composed even when there is no device.
    composeLayerMatrices(engine);
    gfx::Device* device = engine.device();
    if (!device) return;
    EngineState& st = engine.state();
    for (int s = 0; s < kAnimationSlotCount; ++s) {
        const AnimationSlot* a = st.animationSlots[static_cast<std::size_t>(s)].get();
        if (st.animationLoaded[static_cast<std::size_t>(s)] != 1 || !a || a->loaded != 1 || a->layerCount < 2) continue;
        drawLayers(engine, *device, *a);
    }
}

}  // namespace qv
