/*
 * Builds two surfaces for the model format's finer drawing modes, a curved ball and a ground
 * raised by a height map, and paints the ground's two textures. Both builders append shared
 * corners first, then faces that index them from 0, so they need a slot whose pools are still
 * empty; finishPools then derives the counts and copies from those pools. The height map and the
 * colour map sample one height function at the same points, which keeps the colours on the hills
 * they belong to.
 */
#include "tools/demo/demo_surfaces.h"

#include <algorithm>
#include <cmath>

#include "base/text/sjis.h"
#include "world/model_slot.h"

namespace qv::tools {

namespace {

constexpr int kGroundCells = 8;       // 8 x 8 quads, each split 4^3 times by the displacement build
constexpr float kGroundSize = 4.0f;
constexpr int kGroundLevel = 3;
constexpr float kGroundScale = 6.0f;  // the highest texel raises the ground 0.765
// 128 / 8 cells gives 16 texels a quad, the spacing of the grid lines in groundColours.
constexpr int kMapSize = 128;

// Runs after the last corner and face are in. One count serves four pools, so each position needs
// exactly one normal, colour and uv. The drawn copies are taken here, and a later edit of
// positions or normals would not reach them.
void finishPools(ModelSlot& m) {
    m.positionCount = m.normalCount = m.colourCount = m.uvCount = static_cast<int>(m.positions.size());
    m.faceCount = static_cast<int>(m.faces.size());
    m.weights.assign(m.positions.size(), VertexWeight{1, 0, 1.0f, 0});
    m.skinnedPositions = m.positions;
    m.smoothNormals = m.normals;
}

Vec3 normalised(Vec3 v) {
    const float n = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return {v.x / n, v.y / n, v.z / n};
}

// Heights 0..1 over the map: two hills, a ring-shaped ridge and a gentle ripple.
float groundHeight(float u, float v) {
    // A bell of height 1 at (cx, cy) that falls to 1/e, about 0.37, at distance r.
    auto hill = [](float x, float y, float cx, float cy, float r) {
        const float d2 = (x - cx) * (x - cx) + (y - cy) * (y - cy);
        return std::exp(-d2 / (r * r));
    };
    // Peaks on the circle of radius 0.36 round the map's middle and fades over about 0.06 to
    // either side.
    const float ring = std::exp(-std::pow((std::hypot(u - 0.5f, v - 0.5f) - 0.36f) / 0.06f, 2.0f));
    const float h = 0.9f * hill(u, v, 0.32f, 0.38f, 0.16f) + 0.6f * hill(u, v, 0.7f, 0.64f, 0.12f) + 0.45f * ring +
                    0.08f * (std::sin(u * 25.0f) * std::sin(v * 25.0f) + 1.0f);
    // No term is negative, but overlapping ones can add up past 1, and groundHeightMap needs 255 x
    // h to fit a byte.
    return std::clamp(h, 0.0f, 1.0f);
}

}  // namespace

// An icosahedron pushed out to the unit sphere: 12 shared corners, 20 triangles. The centre is the
// origin, so a corner's position is also its normal.
void buildCurvedBall(ModelSlot& m) {
    const float t = (1.0f + std::sqrt(5.0f)) / 2.0f;
    const Vec3 corners[12] = {{-1, t, 0}, {1, t, 0}, {-1, -t, 0}, {1, -t, 0}, {0, -1, t}, {0, 1, t},
                              {0, -1, -t}, {0, 1, -t}, {t, 0, -1}, {t, 0, 1}, {-t, 0, -1}, {-t, 0, 1}};
    const int faces[20][3] = {{0, 11, 5}, {0, 5, 1},  {0, 1, 7},   {0, 7, 10}, {0, 10, 11}, {1, 5, 9}, {5, 11, 4},
                              {11, 10, 2}, {10, 7, 6}, {7, 1, 8},  {3, 9, 4},  {3, 4, 2},   {3, 2, 6}, {3, 6, 8},
                              {3, 8, 9},  {4, 9, 5},  {2, 4, 11}, {6, 2, 10}, {8, 6, 7},   {9, 8, 1}};
    for (const Vec3& c : corners) {
        const Vec3 n = normalised(c);
        m.positions.push_back(n);
        m.normals.push_back(n);
        m.colours.push_back(Vec4{255, 255, 255, 255});
        m.uvs.push_back(Vec2{0.5f + std::atan2(n.z, n.x) / 6.2831853f, 0.5f - n.y / 2});
    }
    for (const auto& f : faces) {
        Face face;
        face.cornerCount = 3;
        // Clockwise seen from outside, the side that is drawn: (P1 - P0) x (P2 - P1) points outwards.
        const Vec3 a = m.positions[f[0]], b = m.positions[f[1]], c = m.positions[f[2]];
        const Vec3 e{b.x - a.x, b.y - a.y, b.z - a.z}, g{c.x - b.x, c.y - b.y, c.z - b.z};
        const Vec3 n{e.y * g.z - e.z * g.y, e.z * g.x - e.x * g.z, e.x * g.y - e.y * g.x};
        // The corner sum points from the origin through the triangle, so the sign of its dot
        // product with n tells the winding. For {0, 11, 5}, before scaling, n is (-2, 2, 2) and
        // the sum (-2.618, 2.618, 2.618): positive, order kept. Otherwise the last two corners
        // swap.
        const bool outwards = n.x * (a.x + b.x + c.x) + n.y * (a.y + b.y + c.y) + n.z * (a.z + b.z + c.z) > 0;
        const int order[3] = {f[0], outwards ? f[1] : f[2], outwards ? f[2] : f[1]};
        for (int k = 0; k < 3; ++k) face.corners[k] = Corner{order[k], order[k], order[k], order[k]};
        m.faces.push_back(face);
    }
    finishPools(m);
    m.groupCount = 1;
    m.groups[0].name = utf8ToSjis("球");
    m.groups[0].displayMode = DisplayMode::Curved;
    m.groups[0].colour[0] = 235, m.groups[0].colour[1] = 120, m.groups[0].colour[2] = 40, m.groups[0].colour[3] = 255;
    m.groups[0].specular = 1;
    m.groups[0].specularColour[0] = m.groups[0].specularColour[1] = m.groups[0].specularColour[2] = 160;
    m.subdivisionLevel = 6;
}

// A flat 4 x 4 sheet around the origin with 9 x 9 shared corners; the relief comes only from the
// displacement settings below.
void buildDisplacedGround(ModelSlot& m, const std::string& heightName, const std::string& colourName) {
    const float cell = kGroundSize / kGroundCells, left = -kGroundSize / 2;
    for (int j = 0; j <= kGroundCells; ++j)
        for (int i = 0; i <= kGroundCells; ++i) {
            m.positions.push_back(Vec3{left + i * cell, 0, left + j * cell});
            m.normals.push_back(Vec3{0, 1, 0});
            m.colours.push_back(Vec4{255, 255, 255, 255});
            // v runs against z: the map's first row lies at z = +2, its last at z = -2.
            m.uvs.push_back(Vec2{static_cast<float>(i) / kGroundCells, 1.0f - static_cast<float>(j) / kGroundCells});
        }
    for (int j = 0; j < kGroundCells; ++j)
        for (int i = 0; i < kGroundCells; ++i) {
            // Rows are 9 corners long: i = 2, j = 1 gives p = 11 and the quad 11, 20, 21, 12.
            const int p = j * (kGroundCells + 1) + i;
            // (x, z), (x, z + 1), (x + 1, z + 1), (x + 1, z): clockwise seen from above.
            const int quad[4] = {p, p + kGroundCells + 1, p + kGroundCells + 2, p + 1};
            Face face;
            face.cornerCount = 4;
            face.normal = Vec3{0, 1, 0};
            for (int k = 0; k < 4; ++k) face.corners[k] = Corner{quad[k], quad[k], quad[k], quad[k]};
            m.faces.push_back(face);
        }
    finishPools(m);
    // Entry 0 is left alone, the index buildBox gives its untextured group; heights sit at 1 and
    // colours at 2, matching displacementTexture and textureIndex below.
    m.textureCount = 3;
    m.textures[1].inUse = 1;
    m.textures[1].fileName = heightName;
    m.textures[2].inUse = 1;
    m.textures[2].fileName = colourName;
    m.displacementTexture = 1;
    m.displacementScale = kGroundScale;
    m.subdivisionLevel = kGroundLevel;
    m.groupCount = 1;
    m.groups[0].name = utf8ToSjis("地面");
    m.groups[0].textureIndex = 2;
    for (float& c : m.groups[0].colour) c = 255;
}

std::vector<std::uint8_t> groundHeightMap(int& width, int& height) {
    width = height = kMapSize;
    std::vector<std::uint8_t> bgra(static_cast<std::size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Samples at texel centres, as groundColours does; change both together.
            const auto h = static_cast<std::uint8_t>(255.0f * groundHeight((x + 0.5f) / width, (y + 0.5f) / height));
            std::uint8_t* p = &bgra[(static_cast<std::size_t>(y) * width + x) * 4];
            p[0] = p[1] = p[2] = h;
            p[3] = 255;
        }
    return bgra;
}

std::vector<std::uint8_t> groundColours(int& width, int& height) {
    width = height = kMapSize;
    std::vector<std::uint8_t> bgra(static_cast<std::size_t>(width) * height * 4);
    // By height: deep green valleys, grass, brown slopes, pale tops; a faint grid shows the scale.
    const float stops[4][4] = {{0.0f, 40, 110, 60}, {0.35f, 90, 170, 70}, {0.65f, 150, 120, 70}, {1.0f, 240, 235, 220}};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const float h = groundHeight((x + 0.5f) / width, (y + 0.5f) / height);
            // s stops at 2, so s + 1 stays inside the four stops. For h = 0.5, s = 1 and k = 0.5,
            // giving R, G, B = 120, 145, 70, or 102, 123, 59 on a grid line.
            int s = 0;
            while (s < 2 && h > stops[s + 1][0]) ++s;
            const float k = std::clamp((h - stops[s][0]) / (stops[s + 1][0] - stops[s][0]), 0.0f, 1.0f);
            const bool line = x % 16 == 0 || y % 16 == 0;
            std::uint8_t* p = &bgra[(static_cast<std::size_t>(y) * width + x) * 4];
            for (int c = 0; c < 3; ++c) {
                const float v = (stops[s][1 + c] + (stops[s + 1][1 + c] - stops[s][1 + c]) * k) * (line ? 0.85f : 1.0f);
                // The stops hold R, G, B after the height, while the pixel is B, G, R, hence 2 -
                // c.
                p[2 - c] = static_cast<std::uint8_t>(std::clamp(v, 0.0f, 255.0f));
            }
            p[3] = 255;
        }
    return bgra;
}

}  // namespace qv::tools
