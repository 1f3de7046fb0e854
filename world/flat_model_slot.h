#pragma once
// A flat bone figure (ZKB) as one of the 32 flat-model slots holds it: a 2D mesh (positions, colours,
// UVs, bone weights, faces), its textures and groups, motions, a 2D skeleton with a rest pose and keys,
// the placement the movie gives it, and the playback state. Pools and tables hold what the file holds,
// within the format's capacities (128 textures, 128 groups, 100 motions, 128 bones).
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "base/math/math_types.h"

namespace qv {
namespace gfx {
class Texture;
}

constexpr int kFlatTextureCapacity = 128;
constexpr int kFlatGroupCapacity = 128;
constexpr int kFlatMotionCapacity = 100;
constexpr int kFlatBoneCapacity = 128;

struct FlatVertexWeight {
    std::uint16_t primaryBone = 0;
    std::uint16_t secondaryBone = 0;
    float primaryWeight = 0;
    std::int32_t extra = 0;  // kept as read
};

struct FlatCorner {
    std::uint16_t position = 0, colour = 0, uv = 0;
};

struct FlatFace {
    std::int32_t visible = 0;  // only faces with 1 are drawn
    std::uint8_t cornerCount = 0;
    std::array<FlatCorner, 4> corners{};
    std::int32_t group = 0;
};

struct FlatTexture {
    std::int32_t inUse = 0;
    std::string fileName;
    std::int32_t width = 0, height = 0;
    gfx::Texture* texture = nullptr;  // owned
};

struct FlatGroup {
    std::string name;
    std::int32_t textureIndex = 0;
    float colour[4] = {0, 0, 0, 0};  // R, G, B, A on 0..255
    std::int32_t displayMode = 0;    // 0 = not drawn
    std::uint8_t reservedByte = 0;
    std::array<std::uint32_t, 5> reserved{};
};

struct FlatMotion {
    std::int32_t defined = 0;
    std::int32_t reserved = 0;
    std::string name;
    std::int32_t length = 60;
};

// 24 bytes in files, in this order.
struct FlatBoneKey {
    std::int32_t frame = 0;
    float x = 0, y = 0;
    float angle = 0;  // degrees
    float scaleX = 1, scaleY = 1;
};

struct FlatBoneRest {
    float x = 0, y = 0, angle = 0, scaleX = 0, scaleY = 0;
};

// A bone's values for the current frame: offsets from the rest position, angle and scale.
struct FlatBonePose {
    float x = 0, y = 0, angle = 0, scaleX = 1, scaleY = 1;
};

struct FlatBone {
    std::string name;
    std::int32_t parent = 0;
    FlatBoneRest rest;
    std::vector<std::vector<FlatBoneKey>> keyLists;  // one per motion of the file
    // Playback.
    std::int32_t currentKey = 0;
    float fraction = 0;
    FlatBonePose pose;
    Matrix bind, animated;
    // The rest pose and parent the bind matrix was made from: it is made again only when they change.
    FlatBoneRest bindRest;
    std::int32_t bindParent = 0;
    bool bindMade = false;
};

struct FlatModelSlot {
    std::int32_t version = 2006000;
    std::string fileName;  // "新規.ZKB" until a file is read
    std::vector<Vec2> positions;
    std::vector<Vec4> colours;  // R, G, B, A on 0..255
    std::vector<Vec2> uvs;
    std::vector<FlatVertexWeight> weights;  // one per position
    std::vector<FlatFace> faces;
    std::vector<FlatTexture> textures;  // the texture count is its size
    std::vector<FlatGroup> groups;      // the group count is its size
    float modelColour[4] = {255, 255, 255, 255};
    std::int32_t motionCount = 1;
    std::vector<FlatMotion> motions;  // at least one; motion 0 defined, "モーション名", 60 frames
    std::int32_t boneKeyCapacity = 0;  // key lists per bone: the motion count at loading
    std::int32_t lighting = 1;
    std::int32_t vertexColours = 0;  // 1 = draw with the colour pool
    std::int32_t simplePass = 0;
    float simplePassInflation = 1.0f;
    std::vector<FlatBone> bones;  // the bone count is its size (2 in a new record)
    std::int32_t loaded = 0;
    std::int32_t rebuild = 0;
    std::vector<Vec2> skinnedPositions;  // one per position
    std::int32_t fillMode = 2;
    // Placement the movie gives the figure; the offset is added to every position when drawing.
    float displayX = 0, displayY = 0;
    float displayAngle = 0;
    float displayScaleX = 1, displayScaleY = 1;

    // Playback.
    std::int32_t currentMotion = 0;
    std::int32_t currentFrame = 0;
    float accumulator = 0;
    // What the bones' current keys were last searched for. The search depends on nothing else (the key
    // lists are made once, at loading), so the evaluation after a frame advance need not search again.
    struct KeySearchMark {
        bool made = false;
        std::int32_t motion = 0, frame = 0, length = 0, bones = 0;
        bool operator==(const KeySearchMark&) const = default;
    } keysSearchedFor;

    FlatModelSlot();
    ~FlatModelSlot();
    FlatModelSlot(const FlatModelSlot&) = delete;
    FlatModelSlot& operator=(const FlatModelSlot&) = delete;

    int boneCount() const { return static_cast<int>(bones.size()); }
    // Length of motion m; 60 (the default of every motion) for one the record does not hold.
    std::int32_t motionLength(int m) const {
        return m >= 0 && m < static_cast<int>(motions.size()) ? motions[static_cast<std::size_t>(m)].length : 60;
    }
    // Bone b's keys in motion m; empty when the file gave none.
    const std::vector<FlatBoneKey>& keyList(int bone, int motion) const {
        static const std::vector<FlatBoneKey> none;
        if (bone < 0 || bone >= static_cast<int>(bones.size())) return none;
        const auto& lists = bones[static_cast<std::size_t>(bone)].keyLists;
        return motion >= 0 && motion < static_cast<int>(lists.size()) ? lists[static_cast<std::size_t>(motion)] : none;
    }
    void releaseTextures();
};

}  // namespace qv
