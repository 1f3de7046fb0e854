#pragma once
#include <string>

namespace qv {
class EngineContext;
// Loads a ZKA 2D animation into an animation slot.
bool loadAnimation(EngineContext& engine, int slot, const std::string& sjisFileName);
// Places an animation slot's origin in design coordinates.
void setAnimationPosition(EngineContext& engine, int slot, float x, float y);
}  // namespace qv
