#pragma once
// The part of Photoshop files the engine reads itself: 8-bit RGB, raw or run-length, the first four
// channels as red, green, blue and alpha planes. Anything else is left to the generic image loader.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "base/result.h"

namespace qv {

struct PsdImage {
    int width = 0, height = 0;
    int channels = 0;                                // as the file says (1..16)
    std::array<std::vector<std::uint8_t>, 4> planes;  // red, green, blue, alpha; width * height each
};

// Fails, saying why, when the file is not one the reader takes.
Result readPsd(const void* data, std::size_t size, PsdImage& out);

// The four planes as B G R A pixels; a 3-channel file gets alpha 0 for pure black and 255 otherwise.
std::vector<std::uint8_t> psdToBgra(const PsdImage& image);

}  // namespace qv
