#pragma once
// Draw paths that content can ask for and the renderer does not have yet: each says so once, through
// the notice line, so that a model drawn the closest built way is never a silent loss.
#include "world/model_slot.h"

namespace qv {

class EngineContext;

// The first time model `m` asks for `path`: "model N: <what>".
void sayUnbuilt(EngineContext& engine, ModelSlot& m, UnbuiltPath path, const char* what);

}  // namespace qv
