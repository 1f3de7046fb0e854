#pragma once
// Turns a model's current motion and frame into a pose: the key search, the bind matrices of the
// rest pose, the evaluation of every bone and the skinning matrices.
#include "assets/bind_pose.h"
#include "world/model_slot.h"

namespace qv {

class EngineContext;

// The motion the model plays, or null when its index lies outside the motion table.
const Motion* currentMotionOf(const ModelSlot& model);
// Bone `bone`'s key table for the current motion, or null when the bone has none.
const BoneKeyTable* currentKeyTable(const ModelSlot& model, int bone);
// Keys of a table that are both counted and held.
int usableKeyCount(const BoneKeyTable& table);
int usableKeyCount(const GroupTrack& track);

// Refreshes the key index and fraction of every bone and every group track from the current frame.
void modelKeySearch(ModelSlot& model);

// The pose of bone `bone` from its current key index and fraction.
void evaluateBone(ModelSlot& model, const PoseWorkingSet& set, int bone);
// Key search, every bone in index order, and the skinning matrices.
void evaluateModelPose(ModelSlot& model, PoseWorkingSet& set);

// The same for every model slot that holds a model.
void evaluatePose(EngineContext& engine);

}  // namespace qv
