#pragma once
namespace qv {
class Engine;
// Advances every animated kind once per rendered frame.
void advanceAnimations(Engine& engine);
}  // namespace qv
