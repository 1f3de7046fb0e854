#pragma once
// Image files decoded into 32-bit BGRA texels (the bytes of Direct3D's A8R8G8B8), rows top to bottom:
// PNG through libpng, JPEG through libjpeg-turbo, BMP, TGA and DDS through our own readers, and the
// rest (PNM, HDR, GIF, PSD) through stb_image once their header has been checked.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace qv::gfx {

struct Image {
    std::uint32_t width = 0, height = 0;
    std::vector<std::uint8_t> bgra;  // width x height x 4 bytes: blue, green, red, alpha
};

// The largest side accepted: what the device can hold, and a bound on the memory a file can ask for.
// Every decoder checks it against the header before it allocates the pixels.
constexpr std::uint32_t kMaxImageSide = 8192;

// Decodes a whole file held in memory. A failure says why (the format's name first); `out` is left
// empty then. A file decoded only in part (a JPEG cut short) succeeds and says so in *warning.
Result decodeImage(const std::uint8_t* data, std::size_t size, Image& out, std::string* warning = nullptr);

// Reads and decodes a content file (the name resolved as the content names it).
Result readImageFile(std::string_view contentPath, Image& out, std::string* warning = nullptr);

}  // namespace qv::gfx
