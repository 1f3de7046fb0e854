#include "assets/bind_pose.h"

#include <algorithm>

#include "world/context.h"
#include "base/math/matrix_ops.h"
#include "world/engine_state.h"

namespace qv {

int usableBoneCount(const ModelSlot& model) {
    return std::clamp(model.boneCount, 0, kMaxBones);
}

void buildBindMatrices(const ModelSlot& model, PoseWorkingSet& set) {
    const int boneCount = usableBoneCount(model);
    if (boneCount > 0) set.bindMatrices[0] = matrixIdentity();
    for (int j = 1; j < boneCount; ++j) {
        const Vec3& rest = model.boneRests[j].position;
        set.bindMatrices[j] = matrixTranslation(rest.x, rest.y, rest.z);
    }
    // A parent's matrix is complete before any child with a higher index reads it. Bones whose
    // parent index is not lower stay at their own rest offset.
    for (int c = 1; c < boneCount; ++c) {
        const int p = model.bones[c].parent;
        if (p >= 0 && p < c) set.bindMatrices[c] = matrixMultiply(set.bindMatrices[c], set.bindMatrices[p]);
    }
}

void buildBindMatrices(EngineContext& engine) {
    EngineState& state = engine.state();
    for (int i = 0; i < kModelSlotCount; ++i) {
        if (state.modelSlots[i] && state.modelRuntimes[i])
            buildBindMatrices(*state.modelSlots[i], state.modelRuntimes[i]->pose);
    }
}

}  // namespace qv
