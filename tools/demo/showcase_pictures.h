#pragma once
// The pictures of the normal-map showcases, made from height maps of our own: the teapot's decal and its
// normal map (a field of round dimples), the ground's stone tiles and their normal map. Each is
// size x size pixels of B, G, R, A. Normal maps hold the tangent-space normal as (n + 1) / 2 x 255 in
// red (along u), green (along v) and blue (out of the surface).
#include <cstdint>
#include <vector>

namespace qv::tools {

std::vector<std::uint8_t> teapotDecal(int size);
std::vector<std::uint8_t> teapotNormalMap(int size);
std::vector<std::uint8_t> groundColour(int size);
std::vector<std::uint8_t> groundNormalMap(int size);

// The same pixels as R, G, B, A (for the PNG and JPEG encoders).
std::vector<std::uint8_t> bgraToRgba(std::vector<std::uint8_t> pixels);

// The normal map of a height map of size x size samples (0..1, wrapping at the sides); `strength`
// scales the slopes.
std::vector<std::uint8_t> normalMapOf(const std::vector<float>& heights, int size, float strength);

}  // namespace qv::tools
