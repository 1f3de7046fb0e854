/*
 * Computes every picture pixel by pixel from formulas, so the same size gives the same bytes each
 * time. Height functions come first: normalMapOf turns a field of heights into slopes and packs
 * them as normals, while groundColour shades its stones with the same heights that groundNormalMap
 * uses, which keeps the grooves aligned in both. Pixels lie row by row, four bytes each, starting
 * at (y * size + x) * 4.
 */
#include "tools/demo/showcase_pictures.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace qv::tools {

namespace {

constexpr float kPi = 3.14159265f;

// Rounded dimples on a square grid of `cells` per side.
std::vector<float> dimples(int size, int cells) {
    std::vector<float> h(static_cast<std::size_t>(size) * size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Position inside the cell, from -0.5 up to 0.5. With size 256 and 16 cells a cell is
            // 16 pixels wide, so x = 8 gives 0, its middle.
            const float u = std::fmod(static_cast<float>(x) * cells / size, 1.0f) - 0.5f;
            const float v = std::fmod(static_cast<float>(y) * cells / size, 1.0f) - 0.5f;
            const float r = std::sqrt(u * u + v * v) / 0.42f;
            // The cosine is level at r = 0 and r = 1, so the dimple meets the flat surface without
            // a crease.
            h[static_cast<std::size_t>(y) * size + x] = r < 1 ? 0.5f - 0.5f * std::cos(r * kPi) : 1.0f;  // 0 at the middle
        }
    return h;
}

// A small hash noise in 0..1 for tile and grain variation.
float noise(int x, int y) {
    // Unsigned arithmetic wraps by definition, so the hash gives the same value on every platform.
    std::uint32_t n = static_cast<std::uint32_t>(x) * 374761393u + static_cast<std::uint32_t>(y) * 668265263u;
    n = (n ^ (n >> 13)) * 1274126177u;
    return static_cast<float>((n ^ (n >> 16)) & 0xFFFF) / 65535.0f;
}

// Stone tiles in running bond: 4 rows of 2 tiles, mortar grooves between them, a little grain.
float tileHeight(int x, int y, int size, int* tile) {
    const int rows = 4, perRow = 2;
    const float fy = static_cast<float>(y) * rows / size;
    const int row = static_cast<int>(fy);
    // Odd rows shift by half a tile. At size 256, x = 200 in row 1 gives 1.5625 + 0.5 = 2.0625, so
    // column 2.
    float fx = static_cast<float>(x) * perRow / size + (row % 2 ? 0.5f : 0.0f);
    const int column = static_cast<int>(std::floor(fx));
    fx -= std::floor(fx);
    const float gy = fy - row;
    const float edge = std::min(std::min(fx, 1 - fx) * perRow * 2.0f, std::min(gy, 1 - gy) * rows);  // in tile-widths
    // Column 2 wraps to 0, so a tile cut by the right side keeps its colour on the left. The
    // result stays in 0..4, the range of kStones.
    if (tile) *tile = (row * 7 + ((column % perRow) + perRow) % perRow * 3) % 5;
    const float bevel = std::clamp(edge / 0.12f, 0.0f, 1.0f);
    // Smoothstep from groove to top: heights run from 0.15 to 0.95, plus at most 0.05 of grain, so
    // they stay within 0..1.
    return 0.15f + 0.8f * bevel * bevel * (3 - 2 * bevel) + 0.05f * noise(x, y);
}

}  // namespace

std::vector<std::uint8_t> bgraToRgba(std::vector<std::uint8_t> pixels) {
    // Swaps blue and red in place; green and alpha stay.
    for (std::size_t i = 0; i + 3 < pixels.size(); i += 4) std::swap(pixels[i], pixels[i + 2]);
    return pixels;
}

std::vector<std::uint8_t> normalMapOf(const std::vector<float>& heights, int size, float strength) {
    std::vector<std::uint8_t> bgra(static_cast<std::size_t>(size) * size * 4);
    auto at = [&](int x, int y) {
        // Adding size before the second remainder handles negatives: -1 becomes size - 1.
        x = (x % size + size) % size, y = (y % size + size) % size;
        return heights[static_cast<std::size_t>(y) * size + x];
    };
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float du = (at(x + 1, y) - at(x - 1, y)) * 0.5f * strength;
            const float dv = (at(x, y + 1) - at(x, y - 1)) * 0.5f * strength;
            float nx = -du, ny = -dv, nz = 1.0f;
            // At least 1, because nz is 1, so the division is well defined.
            const float l = std::sqrt(nx * nx + ny * ny + nz * nz);
            nx /= l, ny /= l, nz /= l;
            std::uint8_t* p = &bgra[(static_cast<std::size_t>(y) * size + x) * 4];
            // Level ground stores 128, 128, 255 in red, green and blue. A height difference of 0.1
            // at strength 24 gives du = 1.2, nx = -0.77 and a red of 30.
            p[2] = static_cast<std::uint8_t>(std::lround((nx * 0.5f + 0.5f) * 255));
            p[1] = static_cast<std::uint8_t>(std::lround((ny * 0.5f + 0.5f) * 255));
            p[0] = static_cast<std::uint8_t>(std::lround((nz * 0.5f + 0.5f) * 255));
            p[3] = 255;
        }
    return bgra;
}

std::vector<std::uint8_t> teapotDecal(int size) {
    std::vector<std::uint8_t> bgra(static_cast<std::size_t>(size) * size * 4);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Porcelain white with blue bands and a ring of dots.
            const float v = static_cast<float>(y) / size, u = static_cast<float>(x) / size;
            const bool band = std::fabs(v - 0.3f) < 0.02f || std::fabs(v - 0.62f) < 0.02f;
            // Only u repeats, which gives one ring of 16 dots around v = 0.46.
            const float du = std::fmod(u * 16, 1.0f) - 0.5f, dv = (v - 0.46f) * 16;
            const bool dot = du * du + dv * dv < 0.09f;
            std::uint8_t* p = &bgra[(static_cast<std::size_t>(y) * size + x) * 4];
            if (band || dot) p[0] = 170, p[1] = 80, p[2] = 30;
            else p[0] = 235, p[1] = 240, p[2] = 245;
            p[3] = 255;
        }
    return bgra;
}

std::vector<std::uint8_t> teapotNormalMap(int size) { return normalMapOf(dimples(size, 16), size, 24.0f); }

std::vector<std::uint8_t> groundColour(int size) {
    static constexpr std::uint8_t kStones[5][3] = {{96, 112, 128}, {88, 100, 110}, {110, 120, 126}, {80, 96, 116}, {104, 108, 104}};
    std::vector<std::uint8_t> bgra(static_cast<std::size_t>(size) * size * 4);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            int tile = 0;
            const float h = tileHeight(x, y, size, &tile);
            const float shade = 0.55f + 0.5f * h;
            std::uint8_t* p = &bgra[(static_cast<std::size_t>(y) * size + x) * 4];
            // Shade runs from 0.625 in a groove to 1.05, so a 128 becomes 80 to 134.
            for (int c = 0; c < 3; ++c) p[c] = static_cast<std::uint8_t>(std::min(255.0f, kStones[tile][c] * shade));
            p[3] = 255;
        }
    return bgra;
}

std::vector<std::uint8_t> groundNormalMap(int size) {
    std::vector<float> h(static_cast<std::size_t>(size) * size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) h[static_cast<std::size_t>(y) * size + x] = tileHeight(x, y, size, nullptr);
    return normalMapOf(h, size, 12.0f);
}

}  // namespace qv::tools
