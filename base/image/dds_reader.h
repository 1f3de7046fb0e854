#pragma once
// DirectDraw surface files: DXT1, DXT3 (DXT2), DXT5 (DXT4) and uncompressed RGB, luminance and alpha
// formats described by bit masks. Only the top level is read; mip levels are made again by the loader.
#include <cstddef>
#include <cstdint>

#include "base/image/image.h"
#include "base/result.h"

namespace qv::gfx {

bool isDds(const std::uint8_t* data, std::size_t size);
Result readDds(const std::uint8_t* data, std::size_t size, Image& out);

}  // namespace qv::gfx
