#include "anim/animation_slot_playback.h"

namespace qv {

// 2D animation records arrive with their loader; until then the slots stay empty and there is
// nothing to play.
void advanceAnimationSlots(EngineContext&) {}
void evaluateAnimationSlots(EngineContext&) {}

}  // namespace qv
