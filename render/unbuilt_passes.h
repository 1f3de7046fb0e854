#pragma once
// Draw paths that content can ask for and the renderer does not have yet: each says so once, through
// the notice line, so that a model drawn without its shadow or its effect is never a silent loss.
#include "world/model_slot.h"

namespace qv {

class EngineContext;

// The first time model `m` asks for `path`: "model N: <what>".
void sayUnbuilt(EngineContext& engine, ModelSlot& m, UnbuiltPath path, const char* what);

// The passes after the object pass: the shadows the models' draw styles ask for, the simple pass, and
// the effect path with its bloom. Once per model (once per run for the effect path).
void noticeUnbuiltPasses(EngineContext& engine);

}  // namespace qv
