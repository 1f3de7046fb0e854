#pragma once
// The texture cache: 1024 textures taken in order by the pictures, the script, the movie and the
// MX importer. Entries are never given back during a run and there is no lookup by name: every load,
// successful or not, takes the next free entry.
#include <array>
#include <cstdint>
#include <string>

#include "assets/texture_handle.h"

namespace qv {
class Engine;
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

// Loads an image into the next free entry: the entry index (also stored in the handle), or -1 when
// there is no device, the cache is full, or nothing could be created (the entry is taken all the same).
int loadIntoCache(Engine& engine, TextureHandle& handle, const std::string& sjisFileName);
// The entry's image size; (0, 0) when the handle is not loaded.
void cacheImageSize(Engine& engine, const TextureHandle& handle, float& width, float& height);
// Binds the entry's texture to stage 0, or no texture for -1 (or an index outside the cache).
void bindCacheTexture(Engine& engine, int cacheIndex);

// Loads texture entry `textureIndex` of model `slot` from the named file into the model's runtime record
// and stores the image size in the entry. Indices outside 0..127 are ignored.
void loadModelTexture(Engine& engine, int slot, int textureIndex, const std::string& sjisFileName);

// "System\Toon.JPG" under the data folder; true when a texture was created.
bool loadToonImage(Engine& engine);

}  // namespace qv
