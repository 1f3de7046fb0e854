#pragma once
// The first bytes that tell the picture formats apart, checked without any decoder: a program that
// decodes some of them through a module opened on first use still knows which file is which.
#include <cstddef>
#include <cstdint>

namespace qv::gfx {

bool isPng(const std::uint8_t* data, std::size_t size);
bool isJpeg(const std::uint8_t* data, std::size_t size);
// Binary PGM or PPM ("P5" / "P6" and a blank).
bool isPnm(const std::uint8_t* data, std::size_t size);
// A PNM header whose numbers are decimal and in range: sides up to kMaxImageSide, samples of 1 to 16
// bits. The decoder behind it multiplies them without bound, so a header is read here first.
bool validPnmHeader(const std::uint8_t* data, std::size_t size);
bool isGif(const std::uint8_t* data, std::size_t size);
// Radiance HDR ("#?RADIANCE" or "#?RGBE").
bool isRadiance(const std::uint8_t* data, std::size_t size);
// A Photoshop file ("8BPS"; the decoder checks the version).
bool isPhotoshop(const std::uint8_t* data, std::size_t size);

}  // namespace qv::gfx
