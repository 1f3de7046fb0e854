#pragma once
// Models follow elapsed time: each pass moves every model by the pass's step length in frames.
#include "world/model_slot.h"

namespace qv {

class EngineContext;

// Plays the frames that `gain` earns in the model's current motion; every wrap to frame 0 sets the
// motion-finished flag.
void advanceModel(ModelSlot& model, float gain);
// Every model slot that holds a model, animated or not, by the pass's step length.
void advanceModels(EngineContext& engine);

}  // namespace qv
