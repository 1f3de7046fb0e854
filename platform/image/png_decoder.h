#pragma once
// PNG files through libpng: every colour type, depth and interlace narrowed to 8-bit BGRA.
#include <cstddef>
#include <cstdint>

#include "base/image/image.h"
#include "base/result.h"

namespace qv::gfx {

Result decodePng(const std::uint8_t* data, std::size_t size, Image& out);

}  // namespace qv::gfx
