#pragma once
// A 2D animation (ZKA) as one of the 8 animation slots holds it: its images, its layers with one key
// list per motion, its motions, and the playback state. Tables hold what the file holds, within the
// format's capacities (32 images, 8 layers, 100 motions, 8 keys per layer and motion).
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "base/math/math_types.h"

namespace qv {
namespace gfx {
class Texture;
}

constexpr int kAnimationImageCapacity = 32;
constexpr int kAnimationLayerCapacity = 8;
constexpr int kAnimationMotionCapacity = 100;
constexpr int kAnimationKeyCapacity = 8;

// 48 bytes in files, in this order.
struct AnimationKey {
    std::int32_t frame = 0;
    std::int32_t flag = 1;  // 1 = visible
    float x = 0, y = 0;
    float angle = 0;        // degrees about the screen normal
    float scaleX = 1, scaleY = 1;
    std::int32_t image = 0;
    std::int32_t red = 255, green = 255, blue = 255, alpha = 255;
};

struct AnimationImage {
    std::string name;  // Shift-JIS, as in the file
    std::int32_t pivotX = 0, pivotY = 0;  // pixels from the left and top edges
    std::int32_t width = 0, height = 0;   // the file's own size; 32 x 32 when it could not be loaded
    gfx::Texture* texture = nullptr;      // owned
};

struct AnimationMotion {
    std::int32_t defined = 0;
    std::int32_t reserved = 0;
    std::string name;
    std::int32_t length = 60;
};

// A layer's values for the current frame.
struct LayerState {
    std::int32_t visible = 0;
    float x = 0, y = 0, angle = 0, scaleX = 1, scaleY = 1;
    std::int32_t image = 0;
    std::int32_t red = 255, green = 255, blue = 255, alpha = 255;
};

struct AnimationLayer {
    std::int32_t defined = 0;
    std::int32_t parent = 0;  // 0 = hangs from the root layer
    std::string name;
    // One list per motion of the file; a motion past them keeps the default list (one default key).
    std::vector<std::vector<AnimationKey>> keyLists;
    // Playback.
    std::int32_t currentKey = 0;
    float fraction = 0;
    LayerState state;
    Matrix local, world;
};

struct AnimationSlot {
    std::int32_t version = 2004050;
    std::vector<AnimationImage> images;  // the image count is its size
    std::int32_t layerCount = 2;         // layers in use, the root layer 0 included
    std::vector<AnimationLayer> layers;  // layerCount entries (0..8)
    std::int32_t motionCount = 1;
    std::vector<AnimationMotion> motions;  // at least one; motion 0 defined, "モーション名", 60 frames
    std::int32_t slotIndex = 0;
    std::int32_t loaded = 0;
    std::string fileName;

    // Playback.
    std::int32_t currentMotion = 0;
    std::int32_t currentFrame = 0;
    float accumulator = 0;
    float screenX = 0, screenY = 0;

    explicit AnimationSlot(int slot = 0);
    ~AnimationSlot();
    AnimationSlot(const AnimationSlot&) = delete;
    AnimationSlot& operator=(const AnimationSlot&) = delete;

    int imageCount() const { return static_cast<int>(images.size()); }
    // Length of motion m; 60 (the default of every motion) for one the record does not hold.
    std::int32_t motionLength(int m) const;
    // The key list of layer `layer` in motion `motion`: the default single key when the file gave none.
    const std::vector<AnimationKey>& keyList(int layer, int motion) const;
    // Releases every image's texture.
    void releaseTextures();
};

// The list every layer and motion holds until a file says otherwise: one key with the defaults.
const std::vector<AnimationKey>& defaultAnimationKeyList();

}  // namespace qv
