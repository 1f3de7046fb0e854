// The operations of model loading and the texture cache the importers use, in one place.
#include "assets/geometry_ops.h"
#include "assets/import/import_support.h"
#include "assets/slot_operations.h"
#include "assets/texture_cache.h"
#include "world/context.h"
#include "world/engine_state.h"

namespace qv::import {

void computeModelNormals(ModelSlot& model) {
    settlePools(model);
    computeNormals(&model);
}

void loadEntryTexture(EngineContext& engine, int slot, int index) {
    const ModelSlot* model = modelAt(engine, slot);
    if (!model || index < 0 || index >= kMaxTextures) return;
    loadModelTexture(engine, slot, index, model->textures[index].fileName);
}

void loadPictureTexture(EngineContext& engine, int pictureSlot, const std::string& fileName, float& width, float& height) {
    width = height = 32.0f;  // the size of an image that could not be loaded
    if (pictureSlot < 0 || pictureSlot >= kPictureSlotCount) return;
    TextureHandle& handle = engine.state().pictureSlots[pictureSlot];
    handle = TextureHandle{};  // the load replaces the picture
    if (loadIntoCache(engine, handle, fileName) >= 0) cacheImageSize(engine, handle, width, height);
}

}  // namespace qv::import
