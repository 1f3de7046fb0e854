#pragma once
namespace qv {
class EngineContext;
// Advances every animated kind once per rendered frame.
void advanceAnimations(EngineContext& engine);
}  // namespace qv
