#pragma once
// The rest pose of a model's bones: made when a model is loaded and again every pass before the pose.
#include "world/model_slot.h"

namespace qv {

class EngineContext;

// Bones in use, within the table.
int usableBoneCount(const ModelSlot& model);
// Translation of every bone in use to its rest joint (composed along parents with lower indices).
void buildBindMatrices(const ModelSlot& model, PoseWorkingSet& set);
// The same for every model slot that holds a model.
void buildBindMatrices(EngineContext& engine);

}  // namespace qv
