#pragma once
#include <string>

namespace qv {
class Engine;
// Loads a ZKA 2D animation into an animation slot.
bool loadAnimation(Engine& engine, int slot, const std::string& sjisFileName);
// Places an animation slot's origin in design coordinates.
void setAnimationPosition(Engine& engine, int slot, float x, float y);
}  // namespace qv
