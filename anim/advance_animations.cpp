#include "anim/advance_animations.h"

#include "core/engine.h"

namespace qv {

// The animation pass joins here as the model, movie and 2D subsystems land.
void advanceAnimations(Engine&) {}

}  // namespace qv
