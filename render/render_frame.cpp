/*
 * Draws one complete frame by one of three paths: a playing video alone, the effect path, or the
 * fixed-function path below. The last clears the buffers, sets up light and default states, and
 * draws the objects and their shadows. It then resets world matrix, textures and filtering for the
 * flat layers, which are painted over one another in call order. Passes leave device states
 * changed, so the defaults are set anew in every frame that takes this path. The return value is 0
 * on all paths.
 */
#include "render/render_frame.h"

#include "world/truncate_to_int.h"
#include "world/context.h"
#include "world/engine_state.h"
#include "base/gfx/device.h"
#include "render/animation_drawing.h"
#include "render/effect_pass_2d.h"
#include "render/flat_model_drawing.h"
#include "render/model_drawing.h"
#include "render/overlay_primitives.h"
#include "render/picture_items.h"
#include "render/video_frame.h"
#include "render/renderer_state.h"
#include "render/shadow_passes.h"
#include "render/simple_pass.h"
#include "render/text_font.h"
#include "render/unbuilt_passes.h"

namespace qv {

namespace {

void setMaterialAndLight(EngineContext& engine, gfx::Device& device) {
    const EngineState& st = engine.state();
    gfx::Material material;
    // White, so the material does not tint the light's colours.
    material.diffuse = material.ambient = gfx::ColorValue{1, 1, 1, 1};
    material.power = 20.0f;
    device.SetMaterial(material);

    gfx::Light light;
    light.type = gfx::LightType::Point;
    light.diffuse = gfx::ColorValue{st.lightColour.x, st.lightColour.y, st.lightColour.z, 0};
    light.specular = gfx::ColorValue{1, 1, 1, 0};
    light.ambient = gfx::ColorValue{st.ambient.x, st.ambient.y, st.ambient.z, 0};
    light.position[0] = st.lightPosition.x;
    light.position[1] = st.lightPosition.y;
    light.position[2] = st.lightPosition.z;
    // A point light has no use for a direction; its position decides the shading.
    light.direction[0] = 1, light.direction[1] = -1, light.direction[2] = 1;
    light.range = 65000.0f;
    light.attenuation0 = 1.0f;
    device.SetLight(1, light);
    device.LightEnable(1, true);
}

void drawFadeOverlay(EngineContext& engine, gfx::Device& device) {
    const int alpha = fadeAlpha(engine.state().renderFade);
    if (alpha <= 0) return;
    // The quad is drawn in the overlay's design units, which it scales to the screen: the whole back
    // buffer is its size over that scale, not its size in pixels.
    const RendererState& rs = rendererState(engine);
    // A scale that is not positive counts as 1, which avoids dividing by zero. A screen 1280 wide
    // at scale 2 gives a quad 640 units wide.
    const float w = static_cast<float>(engine.state().screenWidth) / (rs.overlayScaleX > 0 ? rs.overlayScaleX : 1.0f);
    const float h = static_cast<float>(engine.state().screenHeight) / (rs.overlayScaleY > 0 ? rs.overlayScaleY : 1.0f);
    device.SetTexture(0, nullptr);
    const OverlayPoint quad[4] = {{0, 0, 0, 0, 0, alpha, 0.01f, 0.01f},
                                  {w, 0, 0, 0, 0, alpha, 0.99f, 0.01f},
                                  {w, h, 0, 0, 0, alpha, 0.99f, 0.99f},
                                  {0, h, 0, 0, 0, alpha, 0.01f, 0.99f}};
    drawOverlayQuad(engine, quad);
}

}  // namespace

void applyDefaultRenderStates(gfx::Device& d) {
    using gfx::RenderState;
    using gfx::SamplerState;
    using gfx::TextureStageState;
    // renderFrame switches the min and mag filters off for its flat layers, so they have to be
    // turned on again here for the next frame's models.
    d.SetSamplerState(0, SamplerState::MinFilter, gfx::FilterLinear);
    d.SetSamplerState(0, SamplerState::MagFilter, gfx::FilterLinear);
    d.SetSamplerState(0, SamplerState::MipFilter, gfx::FilterLinear);
    d.SetTextureStageState(0, TextureStageState::ColorArg1, gfx::TaTexture);
    d.SetTextureStageState(0, TextureStageState::ColorArg2, gfx::TaDiffuse);
    d.SetTextureStageState(0, TextureStageState::ColorOp, gfx::TopModulate);
    d.SetRenderState(RenderState::DitherEnable, 1);
    d.SetRenderState(RenderState::ZEnable, gfx::ZbTrue);
    // A world matrix that scales would also change the length of the normals and with it the
    // brightness; this restores unit length.
    d.SetRenderState(RenderState::NormalizeNormals, 1);
    d.SetRenderState(RenderState::AlphaBlendEnable, 1);
    d.SetRenderState(RenderState::AlphaTestEnable, 1);
    // Together with the greater-or-equal test this drops only pixels whose alpha is 0, which then
    // write no depth either.
    d.SetRenderState(RenderState::AlphaRef, 1);
    d.SetRenderState(RenderState::AlphaFunc, gfx::CmpGreaterEqual);
    d.SetRenderState(RenderState::ShadeMode, gfx::ShadeGouraud);
    d.SetRenderState(RenderState::SrcBlend, gfx::BlendSrcAlpha);
    d.SetRenderState(RenderState::DestBlend, gfx::BlendInvSrcAlpha);
    d.SetTextureStageState(0, TextureStageState::AlphaArg1, gfx::TaTexture);
    d.SetTextureStageState(0, TextureStageState::AlphaOp, gfx::TopModulate);
    d.SetRenderState(RenderState::FillMode, gfx::FillSolid);
    d.SetSamplerState(0, SamplerState::AddressU, gfx::AddressWrap);
    d.SetSamplerState(0, SamplerState::AddressV, gfx::AddressWrap);
}

// Turns the fade level into the black quad's opacity: 1 is a clear picture, 0 a black one. A fade
// of 0.25 gives 63.75, truncated to 63, so the alpha is 192.
int fadeAlpha(float fade) {
    // Only NaN differs from itself. It is caught before the conversion to int and counts as fully
    // black.
    if (!(fade == fade)) return 255;
    if (fade >= 1.0f) return 0;
    if (fade <= 0.0f) return 255;
    return 255 - truncateToInt(fade * 255.0f);
}

int renderFrame(EngineContext& engine) {
    gfx::Device* device = engine.device();
    EngineState& st = engine.state();
    if (!device) return 0;
    // A video in the media player covers the scene, which is not drawn.
    if (st.isVideo) return drawVideoFrame(engine), 0;
    RendererState& rs = rendererState(engine);
    // The effect path draws the whole frame, unless HLSL_3D.fx cannot be loaded.
    if (st.useEffects && renderEffectFrame(engine)) return 0;

    const auto& c = st.clearColour;
    // Stencil is added only when in use, because Direct3D 9 rejects a clear that names a stencil
    // buffer the device does not have.
    const std::uint32_t flags = gfx::ClearTarget | gfx::ClearZBuffer | (st.useStencil ? gfx::ClearStencil : 0u);
    device->Clear(flags, 0xFF000000u | gfx::argb(0, c[0], c[1], c[2]), 1.0f, 0);
    // Read once, so that the clearing of stage 1 further down matches the set-up here.
    const bool toon = toonAvailable(engine);
    if (toon) setUpToonStage(engine);
    device->SetRenderState(gfx::RenderState::ShadeMode, gfx::ShadeGouraud);
    device->SetRenderState(gfx::RenderState::AlphaBlendEnable, 1);
    setMaterialAndLight(engine, *device);
    if (!device->BeginScene()) return 0;
    applyDefaultRenderStates(*device);

    device->SetRenderState(gfx::RenderState::AlphaBlendEnable, 1);
    // The objects go first, so the shadow passes find their colour and depth already in the
    // buffers.
    drawObjects(engine);
    drawBlobShadows(engine);
    drawFlattenedShadows(engine);
    drawShadowVolumes(engine);
    drawSimplePass(engine);

    // The object pass leaves its own world matrices behind; the flat layers start from identity.
    device->SetTransform(gfx::TransformState::World, Matrix::identity());
    device->SetTexture(0, nullptr);
    if (toon) device->SetTexture(1, nullptr);
    device->SetSamplerState(0, gfx::SamplerState::MinFilter, gfx::FilterNone);
    device->SetSamplerState(0, gfx::SamplerState::MagFilter, gfx::FilterNone);

    drawFlatModels(engine);
    drawAnimations(engine);
    if (st.movieState == MoviePlaying) drawPictureItems(engine);

    device->SetTexture(0, nullptr);
    drawTextQueue(engine);
    // Darkens everything drawn so far, text included. The video picture follows it and so is not
    // covered by the fade.
    drawFadeOverlay(engine, *device);
    drawVideoPicture(engine);
    (void)rs;
    device->EndScene();
    return 0;
}

}  // namespace qv
