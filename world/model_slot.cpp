/*
 * Gives a new model record its default names, makes group tracks on demand and releases a
 * runtime's device objects. The constructor only hands each group its index; makeDefault formats
 * the text from it later.
 */
#include "world/model_slot.h"

#include <cstdio>

#include "world/sjis_literals.h"
#include "base/gfx/resources.h"

namespace qv {

ModelSlot::ModelSlot() : fileName(sjis::kNewModelFile) {
    for (int g = 0; g < kMaxGroups; ++g) groups[g].name.setDefault(g);
    motions[0].defined = 1;
    motions[0].name = sjis::kMotionName;
    bones[0].name = sjis::kRootBoneName;
    for (int b = 1; b < kMaxBones; ++b) bones[b].name = sjis::kBoneName;
}

void GroupName::makeDefault() const {
    char name[64];
    // A result longer than 63 bytes is cut, still NUL-terminated.
    std::snprintf(name, sizeof name, sjis::kGroupNameFormat, defaultIndex_);
    text_.assign(name);
    defaultIndex_ = -1;
}

GroupTrack* Motion::ensureTrack(int group) {
    if (group < 0 || group >= kMaxGroups) return nullptr;
    // Grows just far enough: asking an empty list for group 5 makes six entries, and only the last
    // gets a track.
    if (static_cast<int>(groupTracks.size()) <= group) groupTracks.resize(group + 1);
    if (!groupTracks[group]) groupTracks[group] = std::make_unique<GroupTrack>();
    return groupTracks[group].get();
}

namespace {
template <typename T, std::size_t N>
void releaseAll(std::array<T*, N>& handles) {
    for (T*& h : handles) {
        if (h) h->Release();
        // Nulled so that releasing again skips this handle.
        h = nullptr;
    }
}
}  // namespace

void ModelRuntime::releaseDeviceObjects() {
    releaseAll(vertexBuffers);
    releaseAll(indexBuffers);
    releaseAll(textures);
    if (extra) extra->Release();
    extra = nullptr;
}

}  // namespace qv
