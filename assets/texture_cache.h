#pragma once
// The texture cache: 1024 textures taken in order by the pictures, the script, the movie and the
// MX importer. Entries are never given back during a run and there is no lookup by name: every load,
// successful or not, takes the next free entry.
#include <array>
#include <cstdint>
#include <string>

#include "world/texture_records.h"

namespace qv {
class EngineContext;
// Loads an image into the next free entry: the entry index (also stored in the handle), or -1 when
// there is no device, the cache is full, or nothing could be created (the entry is taken all the same).
int loadIntoCache(EngineContext& engine, TextureHandle& handle, const std::string& sjisFileName);
// The entry's image size; (0, 0) when the handle is not loaded.
void cacheImageSize(EngineContext& engine, const TextureHandle& handle, float& width, float& height);
// Binds the entry's texture to stage 0, or no texture for -1 (or an index outside the cache).
void bindCacheTexture(EngineContext& engine, int cacheIndex);

// Loads texture entry `textureIndex` of model `slot` from the named file into the model's runtime record
// and stores the image size in the entry. Indices outside 0..127 are ignored.
void loadModelTexture(EngineContext& engine, int slot, int textureIndex, const std::string& sjisFileName);

// Loads image `image` (0..31) of 2D animation `slot` from the named file, straight through the device
// layer's texture-from-file (full mip chain, point filters, opaque black keyed out): the image takes the
// file's own size, or 32 x 32 and no texture when it cannot be read. Nothing happens without a device.
void loadAnimationImage(EngineContext& engine, int slot, int image, const std::string& sjisFileName);

// Loads texture entry `textureIndex` of flat figure `slot` the same way; on failure the entry keeps its
// size and has no texture.
void loadFlatModelTexture(EngineContext& engine, int slot, int textureIndex, const std::string& sjisFileName);

// "System\Toon.JPG" under the data folder; true when a texture was created.
bool loadToonImage(EngineContext& engine);

}  // namespace qv
