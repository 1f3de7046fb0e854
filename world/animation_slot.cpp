/*
 * Sets up an animation slot with one defined motion and its default layers, releases the textures
 * it owns, and answers lookups by layer and motion. Indices outside the tables get defaults
 * instead of an error, so callers need not check them first.
 */
#include "world/animation_slot.h"

#include "base/gfx/resources.h"
#include "world/sjis_literals.h"

namespace qv {

AnimationSlot::AnimationSlot(int slot) : slotIndex(slot) {
    motions.resize(1);
    motions[0].defined = 1;
    motions[0].name = sjis::kMotionName;
    layers.resize(static_cast<std::size_t>(layerCount));
}

AnimationSlot::~AnimationSlot() { releaseTextures(); }

void AnimationSlot::releaseTextures() {
    for (AnimationImage& image : images) {
        if (image.texture) image.texture->Release();
        // Nulling the pointer makes a second call harmless, such as the destructor's after an
        // explicit release.
        image.texture = nullptr;
    }
}

std::int32_t AnimationSlot::motionLength(int m) const {
    return m >= 0 && m < static_cast<int>(motions.size()) ? motions[static_cast<std::size_t>(m)].length : 60;
}

const std::vector<AnimationKey>& AnimationSlot::keyList(int layer, int motion) const {
    if (layer < 0 || layer >= static_cast<int>(layers.size())) return defaultAnimationKeyList();
    const auto& lists = layers[static_cast<std::size_t>(layer)].keyLists;
    if (motion < 0 || motion >= static_cast<int>(lists.size())) return defaultAnimationKeyList();
    // A list inside the table is returned as it stands, even if empty; the reference lasts only
    // while the layer's lists are unchanged.
    return lists[static_cast<std::size_t>(motion)];
}

const std::vector<AnimationKey>& defaultAnimationKeyList() {
    static const std::vector<AnimationKey> list(1);
    return list;
}

}  // namespace qv
