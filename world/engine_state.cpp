/*
 * Destroying what the state's unique_ptr tables hold needs the complete slot types included here.
 */
#include "world/engine_state.h"

#include "world/animation_slot.h"
#include "world/flat_model_slot.h"
#include "world/model_slot.h"

namespace qv {

EngineState::EngineState() = default;
EngineState::~EngineState() = default;

}  // namespace qv
