#pragma once
// JPEG files of RGBA rows, top row first (alpha dropped): the bundled showcase's colour picture.
#include <cstdint>
#include <string>
#include <vector>

namespace qv::gfx {

// The JPEG file's bytes at `quality` (1 to 100); false for an empty or short picture.
bool encodeJpeg(std::uint32_t width, std::uint32_t height, const std::vector<std::uint8_t>& rgba, int quality,
                std::string& jpeg);

}  // namespace qv::gfx
