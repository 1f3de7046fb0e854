#include "render/picture_items.h"

#include <algorithm>
#include <cmath>

#include "world/truncate_to_int.h"
#include "world/context.h"
#include "platform/gfx/device.h"
#include "render/overlay_primitives.h"

namespace qv {

void drawPicture(EngineContext& engine, const PictureValues& v, float w, float h, gfx::Texture* texture) {
    gfx::Device* device = engine.device();
    if (!device) return;
    const float angle = v.rotationZ * (6.2831855f / 360.0f);
    const float c = std::cos(angle), s = std::sin(angle);
    const float corners[4][2] = {{-w, -h}, {w, -h}, {w, h}, {-w, h}};
    const float uv[4][2] = {{0.01f, 0.01f}, {0.99f, 0.01f}, {0.99f, 0.99f}, {0.01f, 0.99f}};
    const auto channel = [](float x) { return std::clamp(truncateToInt(x), 0, 255); };
    const int r = channel(v.r), g = channel(v.g), b = channel(v.b), a = channel(v.a);
    OverlayPoint quad[4];
    for (int i = 0; i < 4; ++i) {
        // Scale, then the turn about z (cos, sin / -sin, cos), then the move, row vectors left to right.
        const float x = corners[i][0] * v.scaleX, y = corners[i][1] * v.scaleY;
        const float tx = x * c - y * s + v.positionX;
        const float ty = x * s + y * c + v.positionY;
        quad[i] = OverlayPoint{static_cast<float>(truncateToInt(tx)), static_cast<float>(truncateToInt(ty)), r, g, b, a,
                               uv[i][0], uv[i][1]};
    }
    device->SetTexture(0, texture);
    drawOverlayQuad(engine, quad);
}

void drawPictureItems(EngineContext&) {
    // Movie items carry no picture tracks until movies are loaded; the loop over them joins here.
}

}  // namespace qv
