// The operations of model loading and the texture cache the importers use, in one place.
#include "assets/geometry_ops.h"
#include "assets/import/import_support.h"
#include "assets/slot_operations.h"
#include "assets/texture_cache.h"
#include "platform/fs/path_resolver.h"
#include "platform/fs/sjis.h"
#include "world/context.h"

namespace qv::import {

void computeModelNormals(ModelSlot& model) {
    settlePools(model);
    computeNormals(&model);
}

void loadEntryTexture(EngineContext& engine, int slot, int index) {
    const ModelSlot* model = modelAt(engine, slot);
    if (!model || index < 0 || index >= kMaxTextures) return;
    // Every importer's texture names follow one rule: as named, else the file name in the model's folder
    // (names of the authoring machine: "C:\\Users\\...\\top.tga"). The entry keeps the name the file gave.
    const std::string& name = model->textures[index].fileName;
    bool besideModel = false;
    const std::string path = resolveBesideModel(name, model->fileName, &besideModel);
    if (besideModel)
        engine.log("texture %s not found; taking %s beside the model", sjisToUtf8(name).c_str(), path.c_str());
    loadModelTexture(engine, slot, index, besideModel ? path : name);
}

void loadPictureTexture(EngineContext& engine, int pictureSlot, const std::string& fileName, float& width, float& height) {
    width = height = 32.0f;  // the size of an image that could not be loaded
    if (pictureSlot < 0 || pictureSlot >= kPictureSlotCount) return;
    TextureHandle& handle = engine.state().pictureSlots[pictureSlot];
    handle = TextureHandle{};  // the load replaces the picture
    if (loadIntoCache(engine, handle, fileName) >= 0) cacheImageSize(engine, handle, width, height);
}

}  // namespace qv::import
