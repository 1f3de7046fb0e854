#pragma once
// The world matrix of every placed object, from its Euler angles or its quaternion.
#include "world/model_slot.h"

namespace qv {

class EngineContext;

// Scale, rotation and position of the object as one matrix. Euler angles: rotation = (ay, ax, az).
Matrix objectWorldMatrix(const ObjectSlot& object, const ObjectTransform& transform);
// Stores the world matrix of every object slot that holds an object.
void computeObjectWorldMatrices(EngineContext& engine);

}  // namespace qv
