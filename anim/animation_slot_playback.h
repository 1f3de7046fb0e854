#pragma once
// 2D animations (ZKA): the frame advance, the layer key search and evaluation, and the layer matrices.
namespace qv {
class EngineContext;
struct AnimationSlot;

// Every layer's current key and fraction for the slot's current motion and frame.
void searchLayerKeys(AnimationSlot& animation);
// Every layer's values at the current key and fraction.
void evaluateLayers(AnimationSlot& animation);
// Local and world matrices of every layer; a parent chain that loops ends after as many steps as
// there are layers, and a parent past the layers in use counts as the root.
void composeLayerMatrices(AnimationSlot& animation);

// One frame per pass for every active slot that holds a record.
void advanceAnimationSlots(EngineContext& engine);
// The layers' values for the new frame, for every active slot (evaluateAnimations).
void evaluateAnimationSlots(EngineContext& engine);
// The matrices of every active slot, in slot order, before the slots are drawn.
void composeLayerMatrices(EngineContext& engine);
}  // namespace qv
