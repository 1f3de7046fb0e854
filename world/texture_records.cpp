/*
 * Releases the textures held by the cache and the toon image on destruction, skipping entries
 * without one.
 */
#include "world/texture_records.h"

#include "base/gfx/resources.h"

namespace qv {

TextureCache::~TextureCache() {
    for (TextureCacheEntry& e : entries) {
        if (e.texture) e.texture->Release();
        e.texture = nullptr;
    }
}

ToonImage::~ToonImage() {
    if (texture) texture->Release();
    texture = nullptr;
}

}  // namespace qv
