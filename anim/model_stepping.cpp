/*
 * Steps each occupied model slot by one shared step length, handing advanceFrames the callbacks
 * that refresh keys and mark a motion as finished.
 */
#include "anim/model_stepping.h"

#include "anim/advance_frames.h"
#include "anim/motion_evaluation.h"
#include "world/context.h"
#include "world/engine_state.h"

namespace qv {

void advanceModel(ModelSlot& model, float gain) {
    const Motion* motion = currentMotionOf(model);
    // A motion index outside the table plays as an empty motion.
    const std::int32_t length = motion ? motion->length : 0;
    // Nothing here sets motionFinished back to 0, so it stays 1 on later passes until other code
    // clears it.
    advanceFrames(model.currentFrame, model.playbackValue, length, gain, [&model] { modelKeySearch(model); },
                  [&model] { model.motionFinished = 1; });
}

void advanceModels(EngineContext& engine) {
    EngineState& state = engine.state();
    const float gain = state.clock.stepLength;
    for (int i = 0; i < kModelSlotCount; ++i)
        if (state.modelSlots[i]) advanceModel(*state.modelSlots[i], gain);
}

}  // namespace qv
