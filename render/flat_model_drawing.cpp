/*
 * Draws the loaded flat figures as overlay triangles, slot after slot, so later figures land on
 * top. Within a figure the groups set the order: the whole face list is walked once per group, and
 * each matching face is turned into up to four screen corners and then into a fan.
 */
#include "render/flat_model_drawing.h"

#include "anim/model_pools.h"
#include "base/gfx/device.h"
#include "render/overlay_primitives.h"
#include "world/context.h"
#include "world/flat_model_slot.h"
#include "world/engine_state.h"
#include "world/truncate_to_int.h"

namespace qv {

namespace {

// An index outside the pool reads as zero, and so does a negative one, which becomes huge as
// size_t. The zero is static, so the returned reference stays valid.
template <class T>
const T& at(const std::vector<T>& pool, std::size_t i) {
    static const T kZero{};
    return i < pool.size() ? pool[i] : kZero;
}

void drawFigure(EngineContext& engine, gfx::Device& device, const FlatModelSlot& f) {
    // Fill and blend states are set per figure, so a fill mode left by earlier drawing does not
    // carry over.
    device.SetRenderState(gfx::RenderState::FillMode, gfx::FillSolid);
    device.SetRenderState(gfx::RenderState::AlphaBlendEnable, 1);
    for (int g = 0; g < static_cast<int>(f.groups.size()); ++g) {
        const FlatGroup& group = f.groups[static_cast<std::size_t>(g)];
        if (group.displayMode == 0) continue;
        const int t = group.textureIndex;
        // A texture index outside the figure's list draws the group untextured.
        device.SetTexture(0, t >= 0 && t < static_cast<int>(f.textures.size()) ? f.textures[static_cast<std::size_t>(t)].texture
                                                                                : nullptr);
        for (const FlatFace& face : f.faces) {
            if (face.visible != 1 || face.group != g || face.cornerCount < 3) continue;
            OverlayPoint corner[4];
            for (int c = 0; c < face.cornerCount; ++c) {
                const FlatCorner& fc = face.corners[static_cast<std::size_t>(c)];
                const Vec2& p = at(f.skinnedPositions, fc.position);
                const Vec4 vc = at(f.colours, fc.colour);
                const float source[4] = {vc.x, vc.y, vc.z, vc.w};
                const float* colour = f.vertexColours == 1 ? source : group.colour;
                int channel[4];
                // The model colour scales the source colour, and the fraction is dropped: 128 /
                // 255 x 200 = 100.39 gives 100.
                for (int k = 0; k < 4; ++k) channel[k] = truncateToInt(f.modelColour[k] / 255.0f * colour[k]);
                const Vec2& uv = at(f.uvs, fc.uv);
                // The offset is added before truncating to whole pixels: 10.6 + 5.7 gives 16,
                // where truncating each first would give 15.
                corner[c] = OverlayPoint{static_cast<float>(truncateToInt(p.x + f.displayX)),
                                         static_cast<float>(truncateToInt(p.y + f.displayY)),
                                         channel[0], channel[1], channel[2], channel[3], uv.x, uv.y};
            }
            // Corner 0 is shared by the fan: a quad gives (0, 1, 2) and (0, 2, 3), a triangle just
            // the first.
            for (int k = 0; k + 2 < face.cornerCount; ++k) {
                const OverlayPoint triangle[3] = {corner[0], corner[k + 1], corner[k + 2]};
                drawOverlayTriangle(engine, triangle);
            }
        }
    }
}

}  // namespace

void drawFlatModels(EngineContext& engine) {
    gfx::Device* device = engine.device();
    if (!device) return;
    EngineState& st = engine.state();
    // A slot needs both its loaded flag at 1 and an object present; either alone draws nothing.
    for (int s = 0; s < kZkbSlotCount; ++s)
        if (st.zkbLoaded[static_cast<std::size_t>(s)] == 1 && st.zkbSlots[static_cast<std::size_t>(s)])
            drawFigure(engine, *device, *st.zkbSlots[static_cast<std::size_t>(s)]);
}

}  // namespace qv
