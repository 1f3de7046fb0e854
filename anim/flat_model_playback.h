#pragma once
// ZKB figures: the frame advance, the bone key search and evaluation, the bind and animated bone
// matrices and the deformation of the mesh on the processor.
namespace qv {
class EngineContext;
struct FlatModelSlot;

// Every bone's current key and fraction for the figure's current motion and frame (searchBoneKeys2D).
void searchBoneKeys2D(FlatModelSlot& figure);
// Key search, bone values, animated and bind matrices and the skinned positions of one figure.
void evaluateFlatModel(FlatModelSlot& figure);

// One frame per pass for every slot that holds a record (active or not). An active figure's keys are
// searched by evaluateFlatModels, which the pass runs next.
void advanceFlatModels(EngineContext& engine);
// evaluateZkb: the pose and the deformed mesh of every active slot.
void evaluateFlatModels(EngineContext& engine);
}  // namespace qv
