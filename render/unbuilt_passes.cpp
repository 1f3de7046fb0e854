/*
 * Reads the model's stored shading type and lets firstUndrawnType decide whether this draw puts
 * out the notice.
 */
#include "render/unbuilt_passes.h"

#include "world/context.h"

namespace qv {

void sayUndrawnShadingType(EngineContext& engine, ModelSlot& m) {
    const std::int32_t type = storedValue(m.shadingType);
    if (firstUndrawnType(m, type))
        engine.notice("model %d: shading type %d names no drawing; not drawn", m.slotIndex, type);
}

}  // namespace qv
