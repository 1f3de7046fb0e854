#pragma once
// Flat bone figures (ZKB) in their 32 slots, as the movie and the renderer reach them.
#include <string>

#include "base/result.h"

namespace qv {
class EngineContext;
// Loads a ZKB figure into a flat-model slot. A refused file has been shown to the user (a slot outside
// the table only logged, a version between the supported ones passed over in silence); the result says why.
Result loadFlatModelFile(EngineContext& engine, int slot, const std::string& sjisFileName);
// The same, true when the figure was loaded (the movie goes on either way).
inline bool loadFlatModel(EngineContext& engine, int slot, const std::string& sjisFileName) {
    return loadFlatModelFile(engine, slot, sjisFileName).ok();
}
// Releases all 32 slots.
void releaseFlatModels(EngineContext& engine);
// True when the slot holds a figure.
bool flatModelActive(const EngineContext& engine, int slot);
// Frames of motion `motion` of the figure in the slot; 0 when there is no such figure or motion.
int flatModelMotionLength(const EngineContext& engine, int slot, int motion);
// Sets the figure's current motion and frame.
void setFlatModelMotion(EngineContext& engine, int slot, int motion);
void setFlatModelFrame(EngineContext& engine, int slot, int frame);
// The display offset (design coordinates), angle (degrees) and scale the movie gives the figure.
void setFlatModelPlacement(EngineContext& engine, int slot, float x, float y, float angle, float scaleX, float scaleY);
}  // namespace qv
