#pragma once
// Small 2D animations, flat figures and images for the tests, built with the project's own writers.
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gfx/png_file.h"
#include "world/animation_slot.h"
#include "world/flat_model_slot.h"

namespace qv::test {

// Little-endian bytes written by hand, to pin a layout without the project's writer.
struct HandBytes {
    std::string s;
    HandBytes& raw(std::string_view v) { return s.append(v), *this; }
    HandBytes& u8(int v) { return s.push_back(static_cast<char>(v)), *this; }
    HandBytes& u16(int v) { return u8(v & 0xFF).u8((v >> 8) & 0xFF); }
    HandBytes& i32(std::int64_t v) { return u16(static_cast<int>(v & 0xFFFF)).u16(static_cast<int>((v >> 16) & 0xFFFF)); }
    HandBytes& f32(float f) {
        std::uint32_t u;
        std::memcpy(&u, &f, 4);
        return i32(u);
    }
    HandBytes& str(std::string_view v) { return i32(static_cast<std::int64_t>(v.size())).raw(v); }
};

// A PNG of one colour.
inline bool writeSolidPng(const std::filesystem::path& path, std::uint32_t w, std::uint32_t h, std::uint32_t rgba = 0xFFFFFFFFu) {
    std::vector<std::uint8_t> px(static_cast<std::size_t>(w) * h * 4);
    for (std::size_t i = 0; i < px.size(); i += 4) {
        px[i] = static_cast<std::uint8_t>(rgba >> 24);
        px[i + 1] = static_cast<std::uint8_t>(rgba >> 16);
        px[i + 2] = static_cast<std::uint8_t>(rgba >> 8);
        px[i + 3] = static_cast<std::uint8_t>(rgba);
    }
    return gfx::writePng(path.string(), w, h, px).ok();
}

inline AnimationKey zkaKey(int frame, float x = 0, float y = 0, float angle = 0, int image = 0, int flag = 1) {
    AnimationKey k;
    k.frame = frame;
    k.x = x;
    k.y = y;
    k.angle = angle;
    k.image = image;
    k.flag = flag;
    return k;
}

// Appends a defined layer with one key list for motion 0.
inline AnimationLayer& addLayer(AnimationSlot& a, int parent, std::initializer_list<AnimationKey> keys,
                                std::string name = "layer") {
    a.layers.emplace_back();
    a.layerCount = static_cast<std::int32_t>(a.layers.size());
    AnimationLayer& layer = a.layers.back();
    layer.defined = 1;
    layer.parent = parent;
    layer.name = std::move(name);
    layer.keyLists.assign(static_cast<std::size_t>(a.motionCount), std::vector<AnimationKey>());
    layer.keyLists[0] = keys;
    return layer;
}

inline AnimationImage& addImage(AnimationSlot& a, std::string name, int pivotX = 0, int pivotY = 0) {
    a.images.emplace_back();
    a.images.back().name = std::move(name);
    a.images.back().pivotX = pivotX;
    a.images.back().pivotY = pivotY;
    return a.images.back();
}

// A record with only the root layer, ready for addLayer.
inline void startLayers(AnimationSlot& a) {
    a.layers.assign(1, AnimationLayer{});
    a.layerCount = 1;
}

inline FlatBoneKey zkbKey(int frame, float x = 0, float y = 0, float angle = 0, float sx = 1, float sy = 1) {
    return FlatBoneKey{frame, x, y, angle, sx, sy};
}

// A figure of the given bones (parent, rest x, rest y, rest angle; rest scale 1), one motion of `length`.
struct BoneSpec {
    int parent;
    float x, y, angle;
};
inline void setBones(FlatModelSlot& f, std::initializer_list<BoneSpec> bones, int length = 60) {
    f.motions.assign(1, FlatMotion{});
    f.motions[0].defined = 1;
    f.motions[0].name = "m";
    f.motions[0].length = length;
    f.motionCount = 1;
    f.boneKeyCapacity = 1;
    f.bones.clear();
    for (const BoneSpec& b : bones) {
        FlatBone bone;
        bone.name = "bone";
        bone.parent = b.parent;
        bone.rest = FlatBoneRest{b.x, b.y, b.angle, 1, 1};
        bone.keyLists.resize(1);
        f.bones.push_back(std::move(bone));
    }
}

inline void addVertex(FlatModelSlot& f, float x, float y, int b0 = 0, int b1 = 0, float w = 1.0f) {
    f.positions.push_back(Vec2{x, y});
    f.weights.push_back(FlatVertexWeight{static_cast<std::uint16_t>(b0), static_cast<std::uint16_t>(b1), w, 0});
    f.skinnedPositions.push_back(Vec2{x, y});
}

}  // namespace qv::test
