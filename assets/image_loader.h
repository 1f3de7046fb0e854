#pragma once
// The one image loader every device texture comes from: the engine's raw "zki" images and PSD files
// are read here, every other type by the device layer's texture-from-file.
#include <cstdint>
#include <string>

#include "base/result.h"

namespace qv {
class EngineContext;
namespace gfx {
class Device;
class Texture;
}  // namespace gfx

// The texture size asked for a zki or PSD image: dimensions up to 512 are raised to the next power of
// two, larger ones are kept as they are.
std::uint32_t powerOfTwoTextureSize(std::int32_t dimension);

// Creates a one-level A8R8G8B8 texture for a width x height BGRA image and fills its real size by
// nearest-neighbour sampling. Null when the device refuses the texture.
gfx::Texture* createFilledTexture(gfx::Device& device, int width, int height, const std::uint8_t* bgra);

// Releases what `texture` holds, then loads the named image (Shift-JIS content path) into it.
// outSize gets the image's own width and height, or (0, 0) when nothing was created (the size of a
// file read whose texture the device refused is kept, as the original kept it).
Result loadImage(EngineContext& engine, gfx::Texture*& texture, const std::string& sjisFileName, float outSize[2]);

}  // namespace qv
