#include "assets/texture_cache.h"

#include "assets/image_loader.h"
#include "assets/slot_operations.h"
#include "world/content_names.h"
#include "world/context.h"
#include "world/model_slot.h"
#include "world/engine_state.h"
#include "base/fs/path_resolver.h"
#include "base/text/sjis.h"
#include "world/truncate_to_int.h"
#include "base/gfx/device.h"

namespace qv {

int loadIntoCache(EngineContext& engine, TextureHandle& handle, const std::string& sjisFileName) {
    if (!engine.device()) return -1;
    TextureCache& cache = engine.state().textureCache;
    int index = -1;
    for (int i = 0; i < kTextureCacheSize; ++i) {
        if (!cache.entries[i].inUse) {
            index = i;
            break;
        }
    }
    if (index < 0) return -1;
    TextureCacheEntry& entry = cache.entries[index];
    entry.inUse = 1;
    handle.cacheIndex = index;
    entry.fileName = sjisFileName;
    float size[2];
    const std::string path = findContent(engine, sjisFileName);
    if (const Result r = path.empty() ? Result::failure(FailureKind::NotFound, "refused")
                                      : loadImage(engine, entry.texture, path, size);
        !r) {
        size[0] = size[1] = 0;
        if (!path.empty()) noticeDroppedContent(engine, sjisFileName, r.message);
    }
    entry.width = size[0];
    entry.height = size[1];
    if (entry.texture) {
        handle.loaded = 1;
        return index;
    }
    entry.width = entry.height = 32.0f;
    handle.cacheIndex = -1;
    return -1;
}

void cacheImageSize(EngineContext& engine, const TextureHandle& handle, float& width, float& height) {
    // Zeroed first, so a handle that is not loaded or points outside the table yields 0 by 0
    // instead of the caller's old values.
    width = height = 0;
    if (!handle.loaded || handle.cacheIndex < 0 || handle.cacheIndex >= kTextureCacheSize) return;
    const TextureCacheEntry& entry = engine.state().textureCache.entries[handle.cacheIndex];
    width = entry.width;
    height = entry.height;
}

void bindCacheTexture(EngineContext& engine, int cacheIndex) {
    gfx::Device* device = engine.device();
    if (!device) return;
    // Null stays in place for an index outside the table, so passing the -1 of a failed load
    // unbinds stage 0 instead of leaving the previous texture bound.
    gfx::Texture* texture = nullptr;
    if (cacheIndex >= 0 && cacheIndex < kTextureCacheSize) texture = engine.state().textureCache.entries[cacheIndex].texture;
    device->SetTexture(0, texture);
}

void loadModelTexture(EngineContext& engine, int slot, int textureIndex, const std::string& sjisFileName) {
    if (textureIndex < 0 || textureIndex >= kMaxTextures) return;
    ModelSlot* model = modelAt(engine, slot);
    ModelRuntime* runtime = runtimeAt(engine, slot);
    if (!model || !runtime) return;
    // One rule for every model format: the name as given, else its file name in the model's folder
    // (names of the authoring machine, "C:\\Users\\...\\top.tga", or of a data folder the model was
    // taken out of). The entry keeps the name the file gave.
    bool besideModel = false;
    std::string path = resolveBesideModel(sjisFileName, model->fileName, &besideModel);
    // Nothing outside the content's folders: such a name is looked up by its file name in the data folder.
    if (!insideContentRoots(path, engine.state().contentPlaces.roots)) {
        path = findContent(engine, sjisFileName);
        if (path.empty()) return;
        besideModel = true;
    }
    if (besideModel)
        engine.log("texture %s found beside the model as %s", sjisToUtf8(sjisFileName).c_str(), path.c_str());
    float size[2];
    if (const Result r = loadImage(engine, runtime->textures[textureIndex], besideModel ? path : sjisFileName, size); !r)
        noticeDroppedContent(engine, sjisFileName, r.message);
    model->textures[textureIndex].width = truncateToInt(size[0]);
    model->textures[textureIndex].height = truncateToInt(size[1]);
}

bool loadToonImage(EngineContext& engine) {
    ToonImage& toon = engine.state().toon;
    // The content path of the original, "%s\System\Toon.JPG" under the data folder.
    const std::string path = engine.state().dataFolder + "\\System\\Toon.JPG";
    if (const Result r = loadImage(engine, toon.texture, path, toon.size); !r) engine.log("%s", r.message.c_str());
    // The available flag, which setDrawMode reads, is set only once a texture exists. Draw modes
    // chosen earlier are not revisited here, so the image should be loaded before modes are set.
    if (toon.texture) {
        toon.available = 1;
        return true;
    }
    // Without a texture the size becomes 32 by 32, so it is never left at zero.
    toon.size[0] = toon.size[1] = 32.0f;
    return false;
}

}  // namespace qv
