// The textures of 2D animations and flat figures: made from their files by the device layer as the
// content's tool expected (not through the image loader, so zki and PSD images are not read here),
// owned by their slot's record and released with it.
#include "assets/texture_cache.h"
#include "base/gfx/d3dx.h"
#include "base/gfx/resources.h"
#include "base/fs/path_resolver.h"
#include "world/content_names.h"
#include "world/context.h"
#include "world/animation_slot.h"
#include "world/flat_model_slot.h"
#include "world/engine_state.h"

namespace qv {

namespace {
gfx::Texture* textureFromFile(EngineContext& engine, gfx::Device& device, const std::string& sjisFileName,
                              gfx::ImageInfo& info) {
    const std::string path = findContent(engine, sjisFileName);
    if (path.empty()) return nullptr;
    gfx::Texture* texture =
        gfx::CreateTextureFromFileEx(device, engine.platform().imageCodecs, path, gfx::colorKeyedOptions(), &info);
    // A file that is there and made no texture is damaged (or of a kind no codec reads): said once.
    if (!texture && checkContentFile(path).ok()) noticeDroppedContent(engine, sjisFileName, "the image cannot be read");
    return texture;
}
}  // namespace

void loadAnimationImage(EngineContext& engine, int slot, int image, const std::string& sjisFileName) {
    gfx::Device* device = engine.device();
    if (!device || slot < 0 || slot >= kAnimationSlotCount) return;
    AnimationSlot* a = engine.state().animationSlots[static_cast<std::size_t>(slot)].get();
    if (!a || image < 0 || image >= a->imageCount()) return;
    AnimationImage& entry = a->images[static_cast<std::size_t>(image)];
    entry.name = sjisFileName;
    if (entry.texture) entry.texture->Release();
    gfx::ImageInfo info;
    entry.texture = textureFromFile(engine, *device, sjisFileName, info);
    entry.width = entry.texture ? static_cast<std::int32_t>(info.width) : 32;
    entry.height = entry.texture ? static_cast<std::int32_t>(info.height) : 32;
}

void loadFlatModelTexture(EngineContext& engine, int slot, int textureIndex, const std::string& sjisFileName) {
    gfx::Device* device = engine.device();
    if (!device || slot < 0 || slot >= kZkbSlotCount) return;
    FlatModelSlot* f = engine.state().zkbSlots[static_cast<std::size_t>(slot)].get();
    if (!f || textureIndex < 0 || textureIndex >= static_cast<int>(f->textures.size())) return;
    FlatTexture& entry = f->textures[static_cast<std::size_t>(textureIndex)];
    if (entry.texture) entry.texture->Release();
    gfx::ImageInfo info;
    entry.texture = textureFromFile(engine, *device, sjisFileName, info);
    if (entry.texture) {
        entry.width = static_cast<std::int32_t>(info.width);
        entry.height = static_cast<std::int32_t>(info.height);
    }
}

}  // namespace qv
