#pragma once
// Truevision TGA files read by our own bounded reader: colour-mapped, true-colour and grey, raw or
// run-length, 8 to 32 bits, every origin.
#include <cstddef>
#include <cstdint>

#include "base/image/image.h"
#include "base/result.h"

namespace qv::gfx {

// TGA has no signature: true when the 18-byte header holds only values the format defines.
bool looksLikeTga(const std::uint8_t* data, std::size_t size);
Result decodeTga(const std::uint8_t* data, std::size_t size, Image& out);

}  // namespace qv::gfx
