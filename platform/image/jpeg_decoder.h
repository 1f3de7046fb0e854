#pragma once
// JPEG files through libjpeg-turbo: baseline, progressive and arithmetic-coded; grey, YCbCr, RGB and
// CMYK decoded to 8-bit BGRA as stored (an EXIF orientation is not applied, as the D3DX loader did not).
#include <cstddef>
#include <cstdint>
#include <string>

#include "base/image/image.h"
#include "base/result.h"

namespace qv::gfx {

// A file cut short decodes what is present (libjpeg pads the rest) and says so in *warning.
Result decodeJpeg(const std::uint8_t* data, std::size_t size, Image& out, std::string* warning = nullptr);

}  // namespace qv::gfx
