#include "anim/flat_model_playback.h"

namespace qv {

// ZKB records arrive with their loader; until then the slots stay empty and there is nothing to play.
void advanceFlatModels(EngineContext&) {}
void evaluateFlatModels(EngineContext&) {}

}  // namespace qv
