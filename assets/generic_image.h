#pragma once
// Every image type the engine does not read itself, through the device layer's texture-from-file:
// 32-bit BGRA texels, opaque black keyed to transparent, a full mip chain, the file's own size reported.
#include <string>

#include "base/result.h"

namespace qv::gfx {
class Device;
class ImageCodecs;
class Texture;
}  // namespace qv::gfx

namespace qv {
// Null when the file cannot be read or decoded (*failure says why); width and height are the file's own.
gfx::Texture* loadGenericImageTexture(gfx::Device& device, const gfx::ImageCodecs* codecs,
                                      const std::string& sjisFileName, int& width, int& height,
                                      Result* failure = nullptr);
}  // namespace qv
