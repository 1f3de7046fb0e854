#pragma once
// Shading type 4: the welded vertex set skinned on the device by the Bone.fx effect.
#include "base/math/math_types.h"
#include "world/model_slot.h"

namespace qv {

class EngineContext;
namespace gfx {
class Device;
}

// Draws model `m` for object `o` through Bone.fx (the object's world matrix already set). False when
// the model must be drawn on the processor instead (as type 0, skinned there): its bones do not fit
// Bone.fx's "matWorld". A model left undrawn (no effect, no buffers) counts as drawn.
bool drawEffectSkinned(EngineContext& engine, gfx::Device& device, int o, ModelSlot& m);

// The object pass sets "g_mWorld" to the object's world matrix before a type-4 model is drawn, when
// the skinning effect is loaded.
void setBoneEffectWorld(EngineContext& engine, const Matrix& world);

}  // namespace qv
