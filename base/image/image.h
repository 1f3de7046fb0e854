#pragma once
// A decoded picture: 32-bit BGRA texels (the bytes of Direct3D's A8R8G8B8), rows top to bottom.
#include <cstdint>
#include <vector>

namespace qv::gfx {

struct Image {
    std::uint32_t width = 0, height = 0;
    std::vector<std::uint8_t> bgra;  // width x height x 4 bytes: blue, green, red, alpha
};

// The largest side accepted: what the device can hold, and a bound on the memory a file can ask for.
// Every decoder checks it against the header before it allocates the pixels.
constexpr std::uint32_t kMaxImageSide = 8192;

}  // namespace qv::gfx
