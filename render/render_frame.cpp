#include "render/render_frame.h"

#include <algorithm>

#include "core/engine.h"
#include "platform/gfx/device.h"

namespace qv {

namespace {

struct FadeVertex {
    float x, y, z, rhw;
    std::uint32_t colour;
};

// The global brightness: a black quad over the screen whose alpha is 255 - trunc(fade x 255).
void drawFadeOverlay(Engine& engine, gfx::Device& device) {
    const float fade = std::clamp(engine.state().renderFade, 0.0f, 1.0f);
    const unsigned alpha = 255u - static_cast<unsigned>(fade * 255.0f);
    if (alpha == 0) return;
    const float w = static_cast<float>(engine.state().screenWidth);
    const float h = static_cast<float>(engine.state().screenHeight);
    const std::uint32_t colour = gfx::argb(alpha, 0, 0, 0);
    const FadeVertex quad[4] = {
        {0, 0, 0, 1, colour}, {w, 0, 0, 1, colour}, {0, h, 0, 1, colour}, {w, h, 0, 1, colour}};
    device.SetTexture(0, nullptr);
    device.SetRenderState(gfx::RenderState::ZEnable, 0);
    device.SetRenderState(gfx::RenderState::AlphaBlendEnable, 1);
    device.SetRenderState(gfx::RenderState::SrcBlend, gfx::BlendSrcAlpha);
    device.SetRenderState(gfx::RenderState::DestBlend, gfx::BlendInvSrcAlpha);
    device.SetFVF(gfx::FvfXyzrhw | gfx::FvfDiffuse);
    device.DrawPrimitiveUP(gfx::PrimitiveType::TriangleStrip, 2, quad, sizeof(FadeVertex));
    device.SetRenderState(gfx::RenderState::ZEnable, 1);
}

}  // namespace

void renderFrame(Engine& engine) {
    gfx::Device* device = engine.device();
    if (!device) return;
    const auto& c = engine.state().clearColour;
    device->Clear(gfx::ClearTarget | gfx::ClearZBuffer, gfx::argb(255, c[0], c[1], c[2]), 1.0f, 0);
    device->BeginScene();
    drawFadeOverlay(engine, *device);
    device->EndScene();
}

}  // namespace qv
