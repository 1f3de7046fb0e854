/*
 * Creates and releases the effect path's render targets, which live in a record that the engine
 * state owns and effectPathState makes on first use. The mustCreate flag links the two halves:
 * creation clears it and release sets it, so targets lost with the device are made again.
 */
#include "render/effect_targets.h"

#include "base/gfx/device.h"
#include "world/context.h"
#include "world/engine_state.h"

namespace qv {

namespace {

// Takes the pointer by reference and nulls it, so releasing twice does no harm.
template <typename T>
void dropResource(T*& resource) {
    if (resource) resource->Release();
    resource = nullptr;
}

void dropAll(EffectTargets& t) {
    for (int k = 0; k < kEffectColourTargets; ++k) {
        dropResource(t.colourSurface[k]);
        dropResource(t.colour[k]);
    }
    dropResource(t.sceneDepth);
    dropResource(t.shadowSurface);
    dropResource(t.shadowMap);
    dropResource(t.shadowDepth);
}

// A render-target texture of one level and its level-0 surface.
void makeTarget(gfx::Device& device, gfx::Format format, gfx::Texture*& texture, gfx::Surface*& surface) {
    // Old objects go first, so creating over existing targets does not leak them. If the device
    // refuses the texture, both pointers stay null.
    dropResource(surface);
    dropResource(texture);
    texture = device.CreateTexture(kEffectTargetSize, kEffectTargetSize, 1, format, true);
    if (texture) surface = texture->GetSurfaceLevel(0);
}

}  // namespace

EffectTargets::~EffectTargets() { dropAll(*this); }

EffectPathState& effectPathState(EngineContext& engine) {
    auto& record = engine.state().effectPath;
    if (!record) record = std::make_unique<EffectPathState>();
    return static_cast<EffectPathState&>(*record);
}

void createEffectTargets(EngineContext& engine) {
    EffectTargets& t = effectPathState(engine).targets;
    // Cleared even when creation fails below, so a refused target is not asked for again until a
    // release sets the flag.
    t.mustCreate = false;
    gfx::Device* device = engine.device();
    if (!device) return;
    t.width = t.height = kEffectTargetSize;
    for (int k = 0; k < kEffectColourTargets; ++k) makeTarget(*device, gfx::Format::A8R8G8B8, t.colour[k], t.colourSurface[k]);
    dropResource(t.sceneDepth);
    t.sceneDepth = device->CreateDepthStencilSurface(kEffectTargetSize, kEffectTargetSize, gfx::Format::D16);
    makeTarget(*device, gfx::Format::R32F, t.shadowMap, t.shadowSurface);
    dropResource(t.shadowDepth);
    t.shadowDepth = device->CreateDepthStencilSurface(kEffectTargetSize, kEffectTargetSize, gfx::Format::D16);
    if (!t.shadowMap || !t.colour[5] || !t.sceneDepth || !t.shadowDepth)
        engine.log("effect targets: the device refused some of the 1024 x 1024 targets");
}

void releaseEffectTargets(EngineContext& engine) {
    // Nothing to release before the first effect-path frame; the flag starts set.
    if (!engine.state().effectPath) return;
    EffectTargets& t = effectPathState(engine).targets;
    dropAll(t);
    t.mustCreate = true;
}

}  // namespace qv
