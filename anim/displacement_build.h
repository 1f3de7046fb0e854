#pragma once
// Shading type 7: a finer copy of a model, subdivided, welded and pushed along its face normals by the
// brightness of a height-map texture. The copy is kept per model slot in the displaced-model table and
// drawn in the model's place.
namespace qv {

class EngineContext;

// Scratch model slots of every build: their models are replaced by the intermediate copies.
constexpr int kDisplacementScratchSlot = 254;

// Builds the displaced copy of the model of `slot`; false when the height map is not in use or not
// loaded (the caller then draws the model plainly).
bool buildDisplacedModel(EngineContext& engine, int slot);

// The height-map coordinate as the build samples it: wrapped into [0, 1] one step at a time.
float wrapHeightCoordinate(float t);

}  // namespace qv
