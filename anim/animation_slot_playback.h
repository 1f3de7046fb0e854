#pragma once
namespace qv {
class Engine;
// 2D animations: one frame per pass for every active slot that holds a record, then the layers'
// pose for the new frame.
void advanceAnimationSlots(Engine& engine);
void evaluateAnimationSlots(Engine& engine);
}  // namespace qv
