#pragma once
// The object pass and the fixed-function drawing of one model.
#include <cstdint>

#include "world/model_slot.h"

namespace qv {

class EngineContext;
struct ModelVertex;
namespace gfx {
class Device;
class Texture;
}  // namespace gfx

// Every shown object draws its model with the object's world matrix.
void drawObjects(EngineContext& engine);
// Draws model `model` for object `objectIndex` with the world transform already set.
void DrawModel(EngineContext& engine, int objectIndex, ModelSlot& model);
// Fill and shade mode of a group's display mode (Hidden and the unnamed modes change nothing).
void applyDisplayModeState(EngineContext& engine, DisplayMode displayMode);
// The toon ramp lookup on stage 1, from the light position.
void setUpToonStage(EngineContext& engine);

// Single-primitive draws; colours are R, G, B, A bytes. Points and lines draw unlit and leave lighting on.
struct PrimitivePoint {
    Vec3 position;
    std::uint8_t r = 255, g = 255, b = 255, a = 255;
    Vec2 uv;
};
void drawPoint3D(EngineContext& engine, const PrimitivePoint& p);
void drawLine3D(EngineContext& engine, const PrimitivePoint& p0, const PrimitivePoint& p1);
void drawTriangle3D(EngineContext& engine, const ModelVertex (&vertices)[3]);

// Stage 0 gets the group's texture (with the texture animation when asked), stage 1 the toon stage
// when the toon image is available: what the group loop sets for each group.
void setGroupTextureStages(EngineContext& engine, gfx::Device& device, const ModelSlot& m, int g, bool textureAnimation);

// The toon image as the renderer sees it (available flag and texture).
bool toonAvailable(EngineContext& engine);
gfx::Texture* toonTexture(EngineContext& engine);

}  // namespace qv
