#pragma once
// Windows and OS/2 bitmaps read by our own bounded reader: 1, 2, 4 and 8-bit palettes (raw, RLE8,
// RLE4), 16 and 32 bits with or without bit fields, 24 bits; every header size from OS/2 1.x to V5.
// JPEG and PNG payloads inside a BMP are refused.
#include <cstddef>
#include <cstdint>

#include "base/image/image.h"
#include "base/result.h"

namespace qv::gfx {

bool isBmp(const std::uint8_t* data, std::size_t size);
Result decodeBmp(const std::uint8_t* data, std::size_t size, Image& out);

}  // namespace qv::gfx
