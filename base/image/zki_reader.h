#pragma once
// The engine's raw image format: a 16-byte header (two words not interpreted, width, height)
// and width x height pixels of 4 bytes (blue, green, red, alpha), rows top to bottom.
#include <cstdint>
#include <string>
#include <vector>

#include "base/result.h"

namespace qv {

struct BgraImage {
    int width = 0, height = 0;
    std::vector<std::uint8_t> pixels;  // width * height * 4 bytes, B G R A
};

// Fails when the header is short, a dimension is not positive, or the pixels are cut off.
Result readZki(const void* data, std::size_t size, BgraImage& out);

}  // namespace qv
