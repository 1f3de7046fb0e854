#pragma once
// What content asks for and the renderer does not draw: each says so once, through the notice line, so
// that a model left out is never a silent loss.
#include "world/model_slot.h"

namespace qv {

class EngineContext;

// The first time model `m` is drawn with a shading type that names no drawing, for each such type:
// "model N: shading type T names no drawing; not drawn".
void sayUndrawnShadingType(EngineContext& engine, ModelSlot& m);

}  // namespace qv
