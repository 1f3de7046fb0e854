#pragma once
// 2D animations (ZKA) in their 8 slots, as the start-up, the movie and the renderer reach them.
#include <string>

#include "base/result.h"

namespace qv {
class EngineContext;
// Loads a ZKA 2D animation into an animation slot. A refused file has been shown to the user (a slot
// outside the table only logged); the result says why.
Result loadAnimationFile(EngineContext& engine, int slot, const std::string& sjisFileName);
// The same, true when the animation was loaded (the start-up and the movie go on either way).
inline bool loadAnimation(EngineContext& engine, int slot, const std::string& sjisFileName) {
    return loadAnimationFile(engine, slot, sjisFileName).ok();
}
// Clears the loaded flag of all 8 slots, so that none is drawn; they keep playing.
void clearAnimationsLoaded(EngineContext& engine);
// True when the slot holds a record and its active flag is set (it is played; drawn while loaded).
bool animationActive(const EngineContext& engine, int slot);
// Sets the slot's current frame (the movie drives it from its local frame table).
void setAnimationFrame(EngineContext& engine, int slot, int frame);
// Places an animation slot's origin in design coordinates.
void setAnimationPosition(EngineContext& engine, int slot, float x, float y);
}  // namespace qv
