#pragma once
namespace qv {
class EngineContext;
// ZKB figures: one frame per pass for every slot that holds a record (active or not), then the
// bones' pose for the new frame.
void advanceFlatModels(EngineContext& engine);
void evaluateFlatModels(EngineContext& engine);
}  // namespace qv
