#pragma once
// Small models built by hand for the animation tests.
#include <initializer_list>

#include "world/model_slot.h"

namespace qv::test {

inline BoneKey boneKey(int frame, Vec3 position = {}, Quat rotation = {}, Vec3 scale = {1, 1, 1}) {
    BoneKey k;
    k.frame = frame;
    k.position = position;
    k.rotation = rotation;
    k.scale = scale;
    return k;
}

// Gives bone `bone` the keys of motion `motion`, sizing its key table as a loader would.
inline void setBoneKeys(ModelSlot& model, int bone, int motion, std::initializer_list<BoneKey> keys) {
    std::vector<BoneKeyTable>& tables = model.bones[bone].keyTables;
    if (static_cast<int>(tables.size()) <= motion) tables.resize(motion + 1);
    tables[motion].keys.assign(keys.begin(), keys.end());
    tables[motion].keyCount = static_cast<std::int32_t>(keys.size());
}

inline void setBone(ModelSlot& model, int bone, int parent, Vec3 restPosition) {
    model.bones[bone].parent = parent;
    model.boneRests[bone].position = restPosition;
}

}  // namespace qv::test
