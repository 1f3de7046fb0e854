/*
 * Turns each object's placement into a world matrix kept in its transform, with the transform's
 * flag choosing quaternion or Euler rotation.
 */
#include "anim/object_world.h"

#include "base/math/matrix_ops.h"
#include "world/context.h"
#include "world/engine_state.h"

namespace qv {

Matrix objectWorldMatrix(const ObjectSlot& object, const ObjectTransform& transform) {
    if (transform.useQuaternion)
        return composeScaleRotationTranslation(object.position, quaternionNormalize(object.orientation),
                                               object.scale);
    return eulerWorldMatrix(object.position, object.rotation.x, object.rotation.y, object.rotation.z, object.scale);
}

void computeObjectWorldMatrices(EngineContext& engine) {
    EngineState& state = engine.state();
    for (int i = 0; i < kObjectSlotCount; ++i) {
        // Object and transform are separate pointers, so both are tested; with either one null the
        // slot is skipped and an existing transform keeps its previous matrix.
        if (state.objectSlots[i] && state.objectTransforms[i])
            state.objectTransforms[i]->world = objectWorldMatrix(*state.objectSlots[i], *state.objectTransforms[i]);
    }
}

}  // namespace qv
