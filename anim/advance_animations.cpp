#include "anim/advance_animations.h"

#include "anim/animation_slot_playback.h"
#include "anim/device_buffers.h"
#include "anim/flat_model_playback.h"
#include "anim/model_stepping.h"
#include "anim/motion_evaluation.h"
#include "anim/object_world.h"
#include "anim/skinning.h"
#include "world/context.h"
#include "world/engine_state.h"
#include "movie/movie_player.h"

namespace qv {

void advanceAnimations(EngineContext& engine) {
    if (engine.state().isVideo) return;
    advancePoses(engine);
    skinModels(engine);
}

void advancePoses(EngineContext& engine) {
    EngineState& state = engine.state();
    // While a video plays in the media window nothing moves, not even the movie.
    if (state.isVideo) return;

    advanceMovie(engine);
    // 2D animations and ZKB figures step one frame per pass; models by the pass's step length.
    advanceAnimationSlots(engine);
    advanceFlatModels(engine);
    advanceModels(engine);
    evaluateAnimationSlots(engine);
    evaluateFlatModels(engine);

    for (int i = 0; i < kModelSlotCount; ++i)
        if (state.modelSlots[i] && state.modelSlots[i]->rebuild) rebuildDeviceBuffers(engine, i);
    buildBindMatrices(engine);
    evaluatePose(engine);
    computeObjectWorldMatrices(engine);
}

}  // namespace qv
