#pragma once
namespace qv {
class EngineContext;
// 2D animations: one frame per pass for every active slot that holds a record, then the layers'
// pose for the new frame.
void advanceAnimationSlots(EngineContext& engine);
void evaluateAnimationSlots(EngineContext& engine);
}  // namespace qv
