/*
 * Passes on a notice with the model's slot number only when firstMeeting returns true.
 */
#include "render/unbuilt_passes.h"

#include "world/context.h"

namespace qv {

void sayUnbuilt(EngineContext& engine, ModelSlot& m, UnbuiltPath path, const char* what) {
    if (firstMeeting(m, path)) engine.notice("model %d: %s", m.slotIndex, what);
}

}  // namespace qv
