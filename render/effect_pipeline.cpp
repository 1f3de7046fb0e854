#include "render/effect_pipeline.h"

#include "base/math/d3dx_math.h"
#include "base/gfx/device.h"
#include "base/gfx/effect.h"
#include "render/effect_slots.h"
#include "render/effect_targets.h"
#include "render/model_drawing.h"
#include "render/vertex_formats.h"
#include "world/context.h"
#include "world/engine_state.h"

namespace qv {

namespace {

constexpr float kFieldOfView = 0.785f;
constexpr float kFixedAspect = 1.333f;  // the pipeline's projection is 4:3 whatever the back buffer
constexpr float kNearPlane = 1.0f, kFarPlane = 65000.0f;
constexpr Vec3 kLightOffset{-25.0f, 50.0f, -25.0f};  // the light eye, from object 0
constexpr float kShadowMargin = 0.001f;
// The light's colour in the shadow-map pass (the effect decides what it does with it).
constexpr Vec4 kLightColour{1.0f, 1.0f, 1.0f, 1.0f};
constexpr std::uint32_t kClearFlags = gfx::ClearTarget | gfx::ClearZBuffer;

// The names of HLSL_3D.fx, looked up again after every load of its slot.
const Pipeline3DNames& namesOf(EngineContext& engine, gfx::Effect& e, EffectPathState& ep) {
    Pipeline3DNames& n = ep.names3D;
    const EffectSlot* slot = effectSlot(engine, kEffectSlot3D);
    if (slot && n.loads == slot->loads) return n;
    n.loads = slot ? slot->loads : 0;
    n.world = e.GetParameterByName("World");
    n.worldView = e.GetParameterByName("WView");
    n.worldViewProjection = e.GetParameterByName("WVProj");
    n.ambient = e.GetParameterByName("Ambient");
    n.lightDirection = e.GetParameterByName("vLightDir");
    n.lightViewProjection = e.GetParameterByName("LightVProj");
    n.lightColour = e.GetParameterByName("LightColor");
    n.shadowTexture = e.GetParameterByName("ShadowTex");
    n.margin = e.GetParameterByName("Margin");
    n.textured = e.GetParameterByName("bTex");
    n.time = e.GetParameterByName("g_fTime");
    n.bloom = e.GetParameterByName("bBloom");
    n.tex1 = e.GetParameterByName("Tex1");
    n.tex2 = e.GetParameterByName("Tex2");
    n.tex3 = e.GetParameterByName("Tex3");
    n.shadowMap = e.GetTechniqueByName("ShadowMapTex");
    n.shadowedScene = e.GetTechniqueByName("ShadowMapDraw");
    n.depthOfField = e.GetTechniqueByName("DepthOfFieldTex");
    n.specular = e.GetTechniqueByName("SpecularDraw");
    n.bloomDraw = e.GetTechniqueByName("BloomDraw");
    n.blend = e.GetTechniqueByName("RenderBlend");
    return n;
}

// Every pass clears its target to opaque black and its depth to 1.
void bindTarget(gfx::Device& device, gfx::Surface* colour, gfx::Surface* depth) {
    device.SetRenderTarget(0, colour);
    device.SetDepthStencilSurface(depth);
    device.Clear(kClearFlags, 0xFF000000u, 1.0f, 0);
}

// Every shown object through the current technique, each reaching the shaders through "World".
void drawScene(EngineContext& engine, gfx::Effect& effect, EffectPathState& ep, const Pipeline3DNames& n) {
    effect.SetBool(n.textured, true);
    ep.sceneEffectTime += 0.01f;
    effect.SetFloat(n.time, ep.sceneEffectTime);
    EngineState& st = engine.state();
    for (int i = 0; i < kObjectSlotCount; ++i) {
        if (!objectIsDrawn(engine, i)) continue;
        const ObjectTransform* t = st.objectTransforms[i].get();
        effect.SetMatrix(n.world, t ? t->world : Matrix::identity());
        std::uint32_t passes = 0;
        if (!effect.Begin(&passes, 0)) continue;
        for (std::uint32_t p = 0; p < passes; ++p) {
            effect.BeginPass(p);
            DrawModel(engine, i, *st.modelSlots[st.objectSlots[i]->modelIndex]);
            effect.EndPass();
        }
        effect.End();
    }
}

// A full-screen quad over the 1024 x 1024 target, through every pass of the current technique.
void drawTargetQuad(gfx::Device& device, gfx::Effect& effect, std::uint32_t diffuse, bool fvfInEachPass) {
    const float s = static_cast<float>(kEffectTargetSize);
    const OverlayVertex quad[4] = {{0, 0, 0, 1, diffuse, 0, 0},
                                   {s, 0, 0, 1, diffuse, 1, 0},
                                   {s, s, 0, 1, diffuse, 1, 1},
                                   {0, s, 0, 1, diffuse, 0, 1}};
    std::uint32_t passes = 0;
    if (!effect.Begin(&passes, 0)) return;
    for (std::uint32_t p = 0; p < passes; ++p) {
        effect.BeginPass(p);
        if (fvfInEachPass) device.SetFVF(kOverlayVertexFvf);
        device.DrawPrimitiveUP(gfx::PrimitiveType::TriangleFan, 2, quad, sizeof(OverlayVertex));
        effect.EndPass();
    }
    effect.End();
}

}  // namespace

bool objectIsDrawn(EngineContext& engine, int i) {
    const EngineState& st = engine.state();
    const ObjectSlot* object = st.objectSlots[i].get();
    if (!object || object->shown == 0) return false;
    const int mi = object->modelIndex;
    return mi >= 0 && mi < kModelSlotCount && st.modelSlots[mi];
}

void RunEffectPipeline(EngineContext& engine) {
    gfx::Device* device = engine.device();
    EngineState& st = engine.state();
    if (!device || !st.objectSlots[0]) return;
    gfx::Effect* effect = effectOf(engine, kEffectSlot3D);
    // A missing HLSL_3D.fx has said so in its box; the frame took the fixed-function path instead.
    if (!effect) return;
    EffectPathState& ep = effectPathState(engine);
    EffectTargets& t = ep.targets;
    const Pipeline3DNames& n = namesOf(engine, *effect, ep);
    gfx::Effect& e = *effect;

    gfx::Surface* keptTarget = device->GetRenderTarget(0);
    gfx::Surface* keptDepth = device->GetDepthStencilSurface();

    // The camera: "World" identity, "WView" and "WVProj" from it.
    const Matrix world = Matrix::identity();
    e.SetMatrix(n.world, world);
    const Matrix view = gfx::MatrixLookAtLH(st.eye, st.target, st.up);
    const Matrix worldView = gfx::MatrixMultiply(world, view);
    e.SetMatrix(n.worldView, worldView);
    const Matrix projection = gfx::MatrixPerspectiveFovLH(kFieldOfView, kFixedAspect, kNearPlane, kFarPlane);
    e.SetMatrix(n.worldViewProjection, gfx::MatrixMultiply(worldView, projection));
    e.SetVector(n.ambient, Vec4{0.2f, 0.2f, 0.2f, 1.0f});

    // The light looks at object 0 from above, along "vLightDir".
    const Vec3 toLight = gfx::Vec3Normalize(Vec3{-0.25f, 0.5f, -0.25f});
    e.SetVector(n.lightDirection, Vec4{toLight.x, toLight.y, toLight.z, 0.0f});
    const Vec3 focus = st.objectSlots[0]->position;
    const Vec3 lightEye{focus.x + kLightOffset.x, focus.y + kLightOffset.y, focus.z + kLightOffset.z};
    const Matrix lightView = gfx::MatrixLookAtLH(lightEye, focus, Vec3{0, 1, 0});
    const Matrix lightProjection = gfx::MatrixPerspectiveLH(4.0f, 4.0f, kNearPlane, kFarPlane);
    e.SetMatrix(n.lightViewProjection, gfx::MatrixMultiply(lightView, lightProjection));

    // A: light-space depth into the shadow map.
    bindTarget(*device, t.shadowSurface, t.shadowDepth);
    e.SetVector(n.lightColour, kLightColour);
    e.SetTexture(n.shadowTexture, t.shadowMap);
    e.SetTechnique(n.shadowMap);
    e.SetFloat(n.margin, kShadowMargin);
    drawScene(engine, e, ep, n);

    // B: the shadowed scene.
    bindTarget(*device, t.colourSurface[4], t.sceneDepth);
    e.SetTechnique(n.shadowedScene);
    drawScene(engine, e, ep, n);

    // C: the depth-of-field scene.
    bindTarget(*device, t.colourSurface[0], t.sceneDepth);
    e.SetTexture(n.tex1, t.colour[0]);
    e.SetTechnique(n.depthOfField);
    drawScene(engine, e, ep, n);

    e.SetBool(n.bloom, st.useBloom);
    if (st.useBloom) {
        // D: the specular scene; E: bloom from it and the depth-of-field scene.
        bindTarget(*device, t.colourSurface[2], t.sceneDepth);
        e.SetTechnique(n.specular);
        drawScene(engine, e, ep, n);

        bindTarget(*device, t.colourSurface[3], t.sceneDepth);
        device->SetTexture(0, t.colour[2]);
        device->SetFVF(kOverlayVertexFvf);
        e.SetTechnique(n.bloomDraw);
        e.SetTexture(n.tex1, t.colour[2]);
        e.SetTexture(n.tex2, t.colour[0]);
        drawTargetQuad(*device, e, 0x80FFFFFFu, false);
    }

    // F: the blend into colour target 5.
    bindTarget(*device, t.colourSurface[5], t.sceneDepth);
    e.SetTechnique(n.blend);
    e.SetTexture(n.tex1, t.colour[0]);
    e.SetTexture(n.tex2, t.colour[4]);
    if (st.useBloom) e.SetTexture(n.tex3, t.colour[3]);
    drawTargetQuad(*device, e, 0xFFFFFFFFu, true);

    device->SetRenderTarget(0, keptTarget);
    device->SetDepthStencilSurface(keptDepth);
    if (keptTarget) keptTarget->Release();
    if (keptDepth) keptDepth->Release();
}

}  // namespace qv
