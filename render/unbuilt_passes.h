#pragma once
// Draw paths that content can ask for and the renderer does not have yet: each says so once, through
// the notice line, so that a model drawn without its shadow is never a silent loss.
#include "world/model_slot.h"

namespace qv {

class EngineContext;

// The first time model `m` asks for `path`: "model N: <what>".
void sayUnbuilt(EngineContext& engine, ModelSlot& m, UnbuiltPath path, const char* what);

// The passes after the object pass: the shadows the models' draw styles ask for and the simple pass.
// Once per model.
void noticeUnbuiltPasses(EngineContext& engine);

}  // namespace qv
