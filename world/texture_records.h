#pragma once
// The texture cache and the toon image as the engine state holds them: 1024 textures taken in order by
// the pictures, the script, the movie and the MX importer. The loading operations live in assets/.
#include <array>
#include <cstdint>
#include <string>

#include "world/texture_handle.h"

namespace qv {
namespace gfx {
class Texture;
}

constexpr int kTextureCacheSize = 1024;

struct TextureCacheEntry {
    std::uint8_t inUse = 0;
    std::string fileName;  // Shift-JIS, as passed to the load
    float width = 0, height = 0;  // 32 x 32 after a failed load
    gfx::Texture* texture = nullptr;
};

struct TextureCache {
    std::array<TextureCacheEntry, kTextureCacheSize> entries{};
    TextureCache() = default;
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;
    // The device objects go with the engine at the end of the run.
    ~TextureCache();
};

// The toon ramp image, loaded at initialisation when toon shading is on.
struct ToonImage {
    gfx::Texture* texture = nullptr;
    float size[2] = {0, 0};
    std::uint8_t available = 0;
    ToonImage() = default;
    ToonImage(const ToonImage&) = delete;
    ToonImage& operator=(const ToonImage&) = delete;
    ~ToonImage();
};

}  // namespace qv
