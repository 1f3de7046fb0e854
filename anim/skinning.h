#pragma once
namespace qv {
class Engine;
// Moves the vertices of every animated model to follow its bones.
void skinModels(Engine& engine);
}  // namespace qv
