#pragma once
// Image files decoded into 32-bit BGRA texels (the bytes of Direct3D's A8R8G8B8), rows top to bottom:
// every common type through stb_image, DDS through our own reader.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qv::gfx {

struct Image {
    std::uint32_t width = 0, height = 0;
    std::vector<std::uint8_t> bgra;  // width x height x 4 bytes: blue, green, red, alpha
};

// The largest side accepted: what the device can hold, and a bound on the memory a file can ask for.
constexpr std::uint32_t kMaxImageSide = 8192;

// Decodes a whole file held in memory. False (with the reason in *error) for an unknown, damaged or
// oversized image; `out` is left empty then.
bool decodeImage(const std::uint8_t* data, std::size_t size, Image& out, std::string* error = nullptr);

// Reads and decodes a content file (the name resolved as the content names it).
bool readImageFile(std::string_view contentPath, Image& out, std::string* error = nullptr);

}  // namespace qv::gfx
