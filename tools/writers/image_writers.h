#pragma once
// Writers of the images the engine reads itself: the raw "zki" format and 8-bit RGB Photoshop files.
#include <cstdint>
#include <string>
#include <vector>

namespace qv::tools {

// width x height pixels of B G R A.
std::string writeZki(int width, int height, const std::vector<std::uint8_t>& bgra);

// A PSD of `channels` planes (each width x height samples, in file order: red, green, blue, alpha...),
// raw or run-length (PackBits per row).
std::string writePsd(int width, int height, const std::vector<std::vector<std::uint8_t>>& planes, bool runLength,
                     std::uint16_t depth = 8, std::uint16_t colourMode = 3);

// An uncompressed 24-bit BMP (rows stored bottom up) of width x height pixels of B G R A; alpha dropped.
std::string writeBmp24(int width, int height, const std::vector<std::uint8_t>& bgra);
// An uncompressed 24-bit TGA (image type 2, rows stored top down) of B G R A pixels; alpha dropped.
std::string writeTga24(int width, int height, const std::vector<std::uint8_t>& bgra);

}  // namespace qv::tools
