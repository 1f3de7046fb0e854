/*
 * Turns one animation slot in memory into a single JSON tree: header values, images, motions, then
 * layers. The same clamped motion count drives the motion list and the key lists of each layer, so
 * position m means the same motion in both. Lists the file gave and default lists come through the
 * same call, and fileGaveList adds the flag that tells them apart.
 */
#include <algorithm>

#include "base/text/sjis.h"
#include "tools/json/anim2d_json.h"
#include "tools/json/json_text.h"
#include "tools/json/loaded_json.h"
#include "world/animation_slot.h"

namespace qv::tools {

namespace {

using nlohmann::json;

json keyJson(const AnimationKey& k) {
    return {{"frame", k.frame},
            {"flag", k.flag},
            {"x", shortestDecimal(k.x)},
            {"y", shortestDecimal(k.y)},
            {"angle", shortestDecimal(k.angle)},
            {"scale", {shortestDecimal(k.scaleX), shortestDecimal(k.scaleY)}},
            {"image", k.image},
            {"colour", {k.red, k.green, k.blue, k.alpha}}};
}

// A layer holds its file's list for a motion, or the default list when the file gave it none (the
// root layer, a layer the file leaves undefined).
bool fileGaveList(const AnimationSlot& a, int layer, int motion) {
    // The layer index is not checked here, so it must be below layers.size(); the motion may lie
    // past the end. With two lists held, motions 0 and 1 give true and motion 2 gives false.
    const auto& lists = a.layers[static_cast<std::size_t>(layer)].keyLists;
    return motion < static_cast<int>(lists.size());
}

}  // namespace

json loadedAnimationToJson(const AnimationSlot& a, bool active) {
    json out;
    out["slot"] = a.slotIndex;
    out["active"] = active;
    out["loaded"] = a.loaded;
    out["fileName"] = sjisToUtf8(a.fileName);
    out["version"] = a.version;
    out["imageCount"] = a.imageCount();
    out["images"] = animationImagesToJson(a);
    // Motion 0 is held whatever the file says; the others up to the motion count.
    const int motions = std::clamp(a.motionCount, 1, kAnimationMotionCapacity);
    // The count is written unclamped, so it can differ from the length of "motions": a count of 0
    // still lists one motion.
    out["motionCount"] = a.motionCount;
    json motionList = json::array();
    for (int m = 0; m < motions; ++m) {
        const bool held = m < static_cast<int>(a.motions.size());
        // A motion past those held shows default values; the const reference keeps that temporary
        // alive through the loop body.
        const AnimationMotion& motion = held ? a.motions[static_cast<std::size_t>(m)] : AnimationMotion{};
        motionList.push_back({{"defined", motion.defined}, {"name", sjisToUtf8(motion.name)}, {"length", a.motionLength(m)}});
    }
    out["motions"] = std::move(motionList);
    out["layerCount"] = a.layerCount;
    out["keyCapacity"] = kAnimationKeyCapacity;
    json layers = json::array();
    for (int l = 0; l < static_cast<int>(a.layers.size()); ++l) {
        const AnimationLayer& layer = a.layers[static_cast<std::size_t>(l)];
        json lists = json::array();
        for (int m = 0; m < motions; ++m) {
            json keys = json::array();
            for (const AnimationKey& k : a.keyList(l, m)) keys.push_back(keyJson(k));
            // Braced elements are evaluated left to right, so keyCount reads the size before keys
            // is moved from; in the other order it would read 0.
            lists.push_back({{"motion", m}, {"fromFile", fileGaveList(a, l, m)},
                             {"keyCount", keys.size()}, {"keys", std::move(keys)}});
        }
        layers.push_back({{"index", l},
                          {"defined", layer.defined},
                          {"name", sjisToUtf8(layer.name)},
                          {"parent", layer.parent},
                          {"keyLists", std::move(lists)}});
    }
    out["layers"] = std::move(layers);
    return out;
}

}  // namespace qv::tools
