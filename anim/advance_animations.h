#pragma once
namespace qv {
class EngineContext;
// Advances every animated kind once per rendered frame.
void advanceAnimations(EngineContext& engine);
// The same without the skinning of the models (the inspector times the two on their own): the movie,
// every animated kind, the poses, the device buffers and the objects' world matrices.
void advancePoses(EngineContext& engine);
}  // namespace qv
