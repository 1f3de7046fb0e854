#include "tools/demo/demo_shapes.h"

#include <algorithm>
#include <cmath>

#include "base/text/sjis.h"
#include "tools/demo/demo_figure.h"
#include "world/model_slot.h"

namespace qv::tools {

namespace {

// One quad with its own four corners, clockwise seen from the side its normal points to.
void addQuad(ModelSlot& m, const Vec3 (&p)[4], Vec3 normal, const Vec2 (&uv)[4]) {
    Face f;
    f.cornerCount = 4;
    f.normal = normal;
    for (int k = 0; k < 4; ++k) {
        const int index = static_cast<int>(m.positions.size());
        m.positions.push_back(p[k]);
        m.normals.push_back(normal);
        m.colours.push_back(Vec4{255, 255, 255, 255});
        m.uvs.push_back(uv[k]);
        m.weights.push_back(VertexWeight{0, 0, 1.0f, 0});
        f.corners[k] = Corner{index, index, index, index};
    }
    m.faces.push_back(f);
}

void finish(ModelSlot& m) {
    finishDemoPools(m);
    m.boneCount = 1;
    m.motionCount = 1;
    m.motions[0].defined = 1;
    m.boneKeyCapacity = 0;
}

}  // namespace

void buildBox(ModelSlot& m, float h, const float (&rgb)[3]) {
    const Vec2 uv[4] = {{0, 1}, {0, 0}, {1, 0}, {1, 1}};
    const float t = 2 * h;
    // Each side seen from outside: bottom-left, top-left, top-right, bottom-right.
    const Vec3 sides[6][4] = {
        {{-h, 0, -h}, {-h, t, -h}, {h, t, -h}, {h, 0, -h}},  // front (-z)
        {{h, 0, h}, {h, t, h}, {-h, t, h}, {-h, 0, h}},      // back
        {{h, 0, -h}, {h, t, -h}, {h, t, h}, {h, 0, h}},      // right
        {{-h, 0, h}, {-h, t, h}, {-h, t, -h}, {-h, 0, -h}},  // left
        {{-h, t, -h}, {-h, t, h}, {h, t, h}, {h, t, -h}},    // top
        {{-h, 0, h}, {-h, 0, -h}, {h, 0, -h}, {h, 0, h}},    // bottom
    };
    const Vec3 normals[6] = {{0, 0, -1}, {0, 0, 1}, {1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}};
    for (int s = 0; s < 6; ++s) addQuad(m, sides[s], normals[s], uv);
    finish(m);
    m.textureCount = 1;
    m.groupCount = 1;
    m.groups[0].name = utf8ToSjis("箱");
    m.groups[0].textureIndex = 0;
    m.groups[0].colour[0] = rgb[0], m.groups[0].colour[1] = rgb[1], m.groups[0].colour[2] = rgb[2];
    m.groups[0].colour[3] = 255;
    m.groups[0].displayMode = DisplayMode::Flat;
}

void buildTiltedBox(ModelSlot& m, float half, float lift, float tilt, const float (&rgb)[3]) {
    buildBox(m, half, rgb);
    const float a = tilt * 3.14159265f / 180.0f, c = std::cos(a), s = std::sin(a);
    // About x, then about z, around the box's middle; then up.
    auto turn = [&](Vec3 v, bool point) {
        if (point) v.y -= half;
        const Vec3 x{v.x, v.y * c - v.z * s, v.y * s + v.z * c};
        Vec3 z{x.x * c - x.y * s, x.x * s + x.y * c, x.z};
        if (point) z.y += half + lift;
        return z;
    };
    for (Vec3& p : m.positions) p = turn(p, true);
    for (Vec3& n : m.normals) n = turn(n, false);
    for (Face& f : m.faces) f.normal = turn(f.normal, false);
    m.skinnedPositions = m.positions;
    m.smoothNormals = m.normals;
}

void buildFloor(ModelSlot& m, float h, float top, const std::string& textureName) {
    const float tiles = h / 2;  // one checker repeat every 4 units
    const Vec3 p[4] = {{-h, top, -h}, {-h, top, h}, {h, top, h}, {h, top, -h}};
    const Vec2 uv[4] = {{0, tiles}, {0, 0}, {tiles, 0}, {tiles, tiles}};
    addQuad(m, p, Vec3{0, 1, 0}, uv);
    finish(m);
    setOneTexturedGroup(m, textureName, "床");
}

std::vector<std::uint8_t> floorTexture(int& width, int& height) {
    width = height = 64;
    std::vector<std::uint8_t> bgra(static_cast<std::size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const bool light = ((x / 32) + (y / 32)) % 2 == 0;
            const bool seam = x % 32 == 0 || y % 32 == 0;
            std::uint8_t* p = &bgra[(static_cast<std::size_t>(y) * width + x) * 4];
            const int g = seam ? 150 : (light ? 215 : 185);
            p[0] = static_cast<std::uint8_t>(g - 25), p[1] = static_cast<std::uint8_t>(g), p[2] = static_cast<std::uint8_t>(g - 10);
            p[3] = 255;
        }
    return bgra;
}

void buildOutlinedFigure(ModelSlot& m, const std::string& textureName) {
    buildDemoFigure(m, textureName);
    // The figure's first box is the tile it stands on: a shadow on the floor below would hide under it.
    m.faces.erase(m.faces.begin(), m.faces.begin() + 6);
    m.faceCount = static_cast<int>(m.faces.size());
    m.simplePass = 1;
    m.simplePassInflation = 1.0f;
}

std::vector<std::uint8_t> blobShadowPicture(int size) {
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(size) * size * 4, 0);
    const float centre = (size - 1) * 0.5f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float dx = (x - centre) / (size * 0.5f), dy = (y - centre) / (size * 0.5f);
            const float r = std::sqrt(dx * dx + dy * dy);  // 0 at the middle, 1 at the square's side
            // Evenly dark to 0.4 of the half-size, then falling off smoothly to nothing at 0.95.
            const float t = std::clamp((0.95f - r) / 0.55f, 0.0f, 1.0f);
            const float alpha = 190.0f * t * t * (3 - 2 * t);
            std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * size + x) * 4];
            if (alpha < 1.0f) {
                p[3] = 255;  // opaque black: keyed out when the texture is made
                continue;
            }
            p[0] = p[1] = p[2] = 12;
            p[3] = static_cast<std::uint8_t>(alpha);
        }
    return rgba;
}

}  // namespace qv::tools
