#include "world/flat_model_slot.h"

#include "platform/gfx/resources.h"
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
        t.texture = nullptr;
    }
}

std::int32_t FlatModelSlot::motionLength(int m) const {
    return m >= 0 && m < static_cast<int>(motions.size()) ? motions[static_cast<std::size_t>(m)].length : 60;
}

const std::vector<FlatBoneKey>& FlatModelSlot::keyList(int bone, int motion) const {
    static const std::vector<FlatBoneKey> none;
    if (bone < 0 || bone >= static_cast<int>(bones.size())) return none;
    const auto& lists = bones[static_cast<std::size_t>(bone)].keyLists;
    if (motion < 0 || motion >= static_cast<int>(lists.size())) return none;
    return lists[static_cast<std::size_t>(motion)];
}

}  // namespace qv
