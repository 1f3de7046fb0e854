/*
 * Starts a flat figure with one defined motion and two bones, and releases its textures at its
 * end.
 */
#include "world/flat_model_slot.h"

#include "base/gfx/resources.h"
#include "world/sjis_literals.h"

namespace qv {

FlatModelSlot::FlatModelSlot() : fileName(sjis::kNewFlatModelFile) {
    motions.resize(1);
    motions[0].defined = 1;
    motions[0].name = sjis::kMotionName;
    bones.resize(2);
}

FlatModelSlot::~FlatModelSlot() { releaseTextures(); }

void FlatModelSlot::releaseTextures() {
    for (FlatTexture& t : textures) {
        if (t.texture) t.texture->Release();
        // Nulled so that a second call, such as the destructor's, releases nothing twice.
        t.texture = nullptr;
    }
}

}  // namespace qv
