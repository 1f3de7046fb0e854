#pragma once
// The render targets of the effect path: six colour targets, the scene's depth surface, the R32F shadow
// map with its own depth surface, all 1024 x 1024 whatever the window. Made by the first effect-path
// frame after start or after a device reset, released with the device objects.
#include <array>
#include <cstdint>

#include "base/gfx/effect.h"
#include "world/subsystem_record.h"

namespace qv {

class EngineContext;
namespace gfx {
class Surface;
class Texture;
}

constexpr int kEffectTargetSize = 1024;
constexpr int kEffectColourTargets = 6;

struct EffectTargets {
    int width = 0, height = 0;
    std::array<gfx::Texture*, kEffectColourTargets> colour{};
    std::array<gfx::Surface*, kEffectColourTargets> colourSurface{};  // level 0 of each colour target
    gfx::Surface* sceneDepth = nullptr;
    gfx::Texture* shadowMap = nullptr;
    gfx::Surface* shadowSurface = nullptr;
    gfx::Surface* shadowDepth = nullptr;
    bool mustCreate = true;  // set at start and by every release, cleared by the creation

    EffectTargets() = default;
    EffectTargets(const EffectTargets&) = delete;
    EffectTargets& operator=(const EffectTargets&) = delete;
    ~EffectTargets();
};

// The names HLSL_3D.fx is addressed by, looked up once per load of its slot.
struct Pipeline3DNames {
    std::uint32_t loads = 0;  // the slot's load the handles belong to; 0 = none yet
    gfx::ParameterHandle world, worldView, worldViewProjection, ambient, lightDirection, lightViewProjection,
        lightColour, shadowTexture, margin, textured, time, bloom, tex1, tex2, tex3;
    gfx::TechniqueHandle shadowMap, shadowedScene, depthOfField, specular, bloomDraw, blend;
};

// HLSL_2D.fx: its clock.
struct Pass2DNames {
    std::uint32_t loads = 0;
    gfx::ParameterHandle time;
};

// What the effect path keeps between frames: its targets, the two effect clocks and the effects' names.
struct EffectPathState : SubsystemRecord {
    EffectTargets targets;
    Pipeline3DNames names3D;
    Pass2DNames names2D;
    float sceneEffectTime = 0;   // +0.01 per scene draw of the 3D pipeline, its "g_fTime"
    float screenEffectTime = 0;  // +0.001 per 2D effect pass, HLSL_2D.fx's "g_fTime"
};

EffectPathState& effectPathState(EngineContext& engine);

// (Re)creates every target: 1024 x 1024, A8R8G8B8 colour, R32F shadow map, 16-bit depth. A target the
// device refuses stays null (its pass draws nowhere, its preview is left out).
void createEffectTargets(EngineContext& engine);
// Releases every target and sets the re-creation flag.
void releaseEffectTargets(EngineContext& engine);

}  // namespace qv
