#pragma once
namespace qv {
class Engine;
// ZKB figures: one frame per pass for every slot that holds a record (active or not), then the
// bones' pose for the new frame.
void advanceFlatModels(Engine& engine);
void evaluateFlatModels(Engine& engine);
}  // namespace qv
