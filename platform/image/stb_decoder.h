#pragma once
// PNM, HDR, GIF and PSD through stb_image, once the room has known them by their signature (and a PNM
// by its whole header): 8-bit BGRA, 16-bit samples narrowed to their high byte.
#include <cstddef>
#include <cstdint>

#include "base/image/image.h"
#include "base/result.h"

namespace qv::gfx {

Result decodeWithStb(const std::uint8_t* data, std::size_t size, Image& out);

}  // namespace qv::gfx
