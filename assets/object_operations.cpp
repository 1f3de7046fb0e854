/*
 * Writes single settings into live object and model records, which it finds through objectAt,
 * transformAt and modelAt on every call, so no pointer is kept between calls. Rotation and
 * quaternion setters share one switch, useQuaternion, and the last one called wins. The model
 * setters also adjust the value or playback state they store.
 */
#include "assets/object_operations.h"

#include "assets/slot_operations.h"
#include "world/context.h"
#include "world/model_slot.h"
#include "world/engine_state.h"

namespace qv {

bool setObjectPosition(EngineContext& engine, int object, float x, float y, float z) {
    ObjectSlot* o = objectAt(engine, object);
    if (!o) return false;
    o->position = {x, y, z};
    return true;
}

bool setObjectRotation(EngineContext& engine, int object, float x, float y, float z) {
    ObjectSlot* o = objectAt(engine, object);
    if (!o) return false;
    o->rotation = {x, y, z};
    // The stored quaternion stays in the slot; only the switch changes. A missing transform record
    // is tolerated and the call still succeeds.
    if (ObjectTransform* t = transformAt(engine, object)) t->useQuaternion = 0;
    return true;
}

bool setObjectQuaternion(EngineContext& engine, int object, float x, float y, float z, float w) {
    ObjectSlot* o = objectAt(engine, object);
    if (!o) return false;
    o->orientation = {x, y, z, w};
    if (ObjectTransform* t = transformAt(engine, object)) t->useQuaternion = 1;
    return true;
}

bool setObjectScale(EngineContext& engine, int object, float x, float y, float z) {
    ObjectSlot* o = objectAt(engine, object);
    if (!o) return false;
    o->scale = {x, y, z};
    return true;
}

bool setModelLighting(EngineContext& engine, int model, int lit) {
    ModelSlot* m = modelAt(engine, model);
    if (!m) return false;
    // Any non-zero value is stored as 1, so 2 and -1 both give 1.
    m->lighting = lit != 0 ? 1 : 0;
    return true;
}

bool selectMotion(EngineContext& engine, int model, int motion) {
    ModelSlot* m = modelAt(engine, model);
    if (!m || motion < 0 || motion >= m->motionCount) return false;
    // Set before the comparison below, so reselecting the current motion turns animation on again
    // without rewinding it.
    m->animated = 1;
    if (m->currentMotion == motion) return true;
    m->currentMotion = motion;
    m->currentFrame = 0;
    m->motionFinished = 0;
    return true;
}

bool setDrawMode(EngineContext& engine, int model, int mode) {
    ModelSlot* m = modelAt(engine, model);
    if (!m) return false;
    const EngineState& st = engine.state();
    // Order matters: with shaders, mode 2 on 3200 faces first becomes 3, on 3199 stays 2, and an
    // available toon image then turns either into 1.
    if (st.shaderLevel == 0)
        mode = 0;
    else if (mode == 2 && m->faceCount >= kDrawModeHeavyFaces)
        mode = 3;
    // The toon image is there only when toon shading was on at initialisation.
    if (st.toon.available && (mode == 2 || mode == 3)) mode = 1;
    // Kept as computed, named or not: the object pass draws nothing for a type that names no drawing.
    m->shadingType = fromStored<ShadingType>(mode);
    m->rebuild = 1;
    return true;
}

}  // namespace qv
