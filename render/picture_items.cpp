/*
 * Places the pictures of a movie as textured quads on the 2D overlay. For each visible picture
 * item the current key is interpolated, the image size and texture are taken from the texture
 * cache, and the quad is scaled, turned, moved and handed to the overlay drawing.
 */
#include "render/picture_items.h"

#include <algorithm>
#include <cmath>

#include "assets/texture_cache.h"
#include "world/truncate_to_int.h"
#include "world/context.h"
#include "world/engine_state.h"
#include "base/gfx/device.h"
#include "render/overlay_primitives.h"

namespace qv {

void drawPicture(EngineContext& engine, const PictureValues& v, float w, float h, gfx::Texture* texture) {
    gfx::Device* device = engine.device();
    if (!device) return;
    const float angle = v.rotationZ * (6.2831855f / 360.0f);
    const float c = std::cos(angle), s = std::sin(angle);
    const float corners[4][2] = {{-w, -h}, {w, -h}, {w, h}, {-w, h}};
    const float uv[4][2] = {{0.01f, 0.01f}, {0.99f, 0.01f}, {0.99f, 0.99f}, {0.01f, 0.99f}};
    // Truncates first, then clamps: 254.9 gives 254, 300 gives 255 and -5 gives 0.
    const auto channel = [](float x) { return std::clamp(truncateToInt(x), 0, 255); };
    const int r = channel(v.r), g = channel(v.g), b = channel(v.b), a = channel(v.a);
    OverlayPoint quad[4];
    for (int i = 0; i < 4; ++i) {
        // Scale, then the turn about z (cos, sin / -sin, cos), then the move, row vectors left to right.
        const float x = corners[i][0] * v.scaleX, y = corners[i][1] * v.scaleY;
        // With a turn of 90 degrees and position (320, 240), the corner (-100, -50) lands at about
        // (370, 140).
        const float tx = x * c - y * s + v.positionX;
        const float ty = x * s + y * c + v.positionY;
        quad[i] = OverlayPoint{static_cast<float>(truncateToInt(tx)), static_cast<float>(truncateToInt(ty)), r, g, b, a,
                               uv[i][0], uv[i][1]};
    }
    device->SetTexture(0, texture);
    drawOverlayQuad(engine, quad);
}

void drawPictureItems(EngineContext& engine) {
    EngineState& st = engine.state();
    for (int i = 0; i < st.movie.itemCount && i < kMovieItemCount; ++i) {
        MovieItem* item = st.movieItems[i].get();
        if (!item || item->kind != MoviePicture) continue;
        // The item's own count may exceed its key array, so the smaller number bounds the index.
        const int keys = std::min(item->keyCount, kMovieKeysPerItem);
        if (item->currentKey < 0 || item->currentKey >= keys || !item->keys[item->currentKey].visible) continue;
        // Must run before the values are read, since they are taken from item->current.
        interpolate(*item, item->currentKey, item->fraction);
        const MovieValues& c = item->current;
        PictureValues values;
        values.positionX = c.position[0], values.positionY = c.position[1];
        values.rotationZ = c.rotation[2];
        values.scaleX = c.scale[0], values.scaleY = c.scale[1];
        values.r = c.colour[0], values.g = c.colour[1], values.b = c.colour[2], values.a = c.colour[3];
        if (item->fileName.empty()) continue;
        // Slots are indexed by the item's place among all movie items, not by a count of pictures.
        const TextureHandle& handle = st.pictureSlots[i];
        float width = 0, height = 0;
        cacheImageSize(engine, handle, width, height);
        gfx::Texture* texture = nullptr;
        if (handle.cacheIndex >= 0 && handle.cacheIndex < kTextureCacheSize)
            texture = st.textureCache.entries[handle.cacheIndex].texture;
        // Halved because the corners run from -w to w about the position: a width of 256 spans
        // -128 to 128.
        drawPicture(engine, values, width * 0.5f, height * 0.5f, texture);
    }
}

}  // namespace qv
