/*
 * Makes a jointed figure out of boxes, with a standing and a walking motion, and paints the image
 * it wears. addDemoBox appends to the vertex pools without updating the model's counts, so
 * finishDemoPools has to run after the last box; buildDemoFigure does both, then sets the texture,
 * the bones and the keys. The uvs of the boxes and the painted image rest on the same 4 x 4 tile
 * grid, so the tile constants bind them together.
 */
#include "tools/demo/demo_figure.h"

#include <cmath>

#include "world/model_slot.h"
#include "base/math/vector_ops.h"
#include "world/sjis_literals.h"
#include "base/text/sjis.h"

namespace qv::tools {

namespace {

constexpr int kTile = 16;      // texture tiles of 16 x 16 pixels
constexpr int kTiles = 4;      // 4 x 4 tiles in a 64 x 64 image
constexpr int kMotionLength = 60;

// Tile colours (R, G, B) of the figure's parts.
constexpr std::uint8_t kTileColours[kTiles * kTiles][3] = {
    {230, 90, 60},  {250, 210, 170}, {60, 110, 200}, {70, 160, 90},
    {240, 200, 60}, {120, 80, 160},  {200, 200, 200}, {90, 90, 90},
    {230, 90, 60},  {250, 210, 170}, {60, 110, 200}, {70, 160, 90},
    {240, 200, 60}, {120, 80, 160},  {200, 200, 200}, {90, 90, 90},
};

// Six quads with their own corners, clockwise seen from outside (the side Direct3D keeps).
}  // namespace

// Appends 24 vertices and 6 faces. The index is taken from the positions alone but used for every
// pool a corner refers to, so the pools must be equally long on entry. Sides share no vertices
// because their normals differ.
void addDemoBox(ModelSlot& m, const DemoBox& b) {
    struct Side {
        Vec3 n, u, v;  // u x v = -n
    };
    const Side sides[6] = {
        {{0, 0, -1}, {1, 0, 0}, {0, 1, 0}}, {{0, 0, 1}, {0, 1, 0}, {1, 0, 0}},
        {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}},  {{-1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}},  {{0, -1, 0}, {0, 0, 1}, {1, 0, 0}},
    };
    const float tu = static_cast<float>(b.tile % kTiles) / kTiles, tv = static_cast<float>(b.tile / kTiles) / kTiles;
    // Half a texel is cut from each edge so that filtering does not draw in the neighbouring tile.
    // Tile 6 is column 2, row 1: tu = 0.5, tv = 0.25, and u runs from 0.508 to 0.742.
    const float inset = 0.5f / (kTile * kTiles), span = 1.0f / kTiles - 2 * inset;
    for (const Side& s : sides) {
        const auto extent = [&](Vec3 axis) { return Vec3{axis.x * b.half.x, axis.y * b.half.y, axis.z * b.half.z}; };
        const Vec3 c = add(b.centre, extent(s.n));
        const Vec3 u = extent(s.u), v = extent(s.v);
        const float su[4] = {-1, -1, 1, 1}, sv[4] = {-1, 1, 1, -1};
        Face f;
        f.cornerCount = 4;
        f.group = 0;
        f.normal = s.n;
        for (int k = 0; k < 4; ++k) {
            const int index = static_cast<int>(m.positions.size());
            m.positions.push_back(add(c, add(scaled(u, su[k]), scaled(v, sv[k]))));
            m.normals.push_back(s.n);
            m.colours.push_back(Vec4{255, 255, 255, 255});
            m.uvs.push_back(Vec2{tu + inset + span * (su[k] + 1) * 0.5f, tv + inset + span * (1 - sv[k]) * 0.5f});
            // The whole weight goes to one bone, so a box moves rigidly and never bends at a
            // joint.
            m.weights.push_back(VertexWeight{static_cast<std::uint16_t>(b.bone), 0, 1.0f, 0});
            f.corners[k] = Corner{index, index, index, index};
        }
        m.faces.push_back(f);
    }
}

namespace {

Quat axisAngle(Vec3 axis, float degrees) {
    // A quaternion holds half the angle, hence 360 and not 180; the axis must have unit length.
    const float h = degrees * 3.14159265f / 360.0f;
    const float s = std::sin(h);
    return Quat{axis.x * s, axis.y * s, axis.z * s, std::cos(h)};
}

struct BonePlan {
    const char* name;  // UTF-8
    int parent;
    Vec3 rest;  // offset from the parent's joint
};

// Keys at frames 0, 15, 30, 45, 60 of one bone: a swing about `axis` and a bob along y.
void addSwing(ModelSlot& m, int bone, int motion, Vec3 axis, const float (&degrees)[5], const float (&bob)[5]) {
    // The table must already exist. Its keys are overwritten whole, so a later call for the same
    // bone and motion replaces the earlier one. Give arrays that end on their first value, or the
    // motion jumps when it loops.
    BoneKeyTable& table = m.bones[bone].keyTables[motion];
    table.keys.resize(5);
    table.keyCount = 5;
    for (int k = 0; k < 5; ++k) {
        BoneKey& key = table.keys[k];
        key.frame = k * kMotionLength / 4;
        key.position = Vec3{0, bob[k], 0};
        key.rotation = axisAngle(axis, degrees[k]);
        key.scale = Vec3{1, 1, 1};
    }
}

}  // namespace

// The length of the positions stands for the other pools too, which holds as long as addDemoBox
// filled them all. The copies must be taken after the last vertex.
void finishDemoPools(ModelSlot& m) {
    m.positionCount = m.normalCount = m.colourCount = m.uvCount = static_cast<int>(m.positions.size());
    m.faceCount = static_cast<int>(m.faces.size());
    m.skinnedPositions = m.positions;
    m.smoothNormals = m.normals;
}

// Texture slot 0 is left alone but counted, so the count is 2 and the group points to 1. The
// texture name is stored as given; only the group name is converted.
void setOneTexturedGroup(ModelSlot& m, const std::string& textureName, const char* groupName) {
    m.textureCount = 2;
    m.textures[1].inUse = 1;
    m.textures[1].fileName = textureName;
    m.groupCount = 1;
    m.groups[0].name = utf8ToSjis(groupName);
    m.groups[0].textureIndex = 1;
    for (float& c : m.groups[0].colour) c = 255;
}

void buildDemoFigure(ModelSlot& m, const std::string& textureName) {
    const BonePlan bones[] = {
        {"親ボーン", 0, {0, 0, 0}},     {"体", 0, {0, 1.5f, 0}},     {"頭", 1, {0, 1.6f, 0}},
        {"左腕", 1, {-0.7f, 1.3f, 0}}, {"右腕", 1, {0.7f, 1.3f, 0}}, {"左脚", 1, {-0.3f, 0, 0}},
        {"右脚", 1, {0.3f, 0, 0}},
    };
    // Boxes are placed in model space but bones relative to their parent, and the two must agree:
    // the left arm's joint is at y = 1.5 + 1.3 = 2.8, the top of its box (2.2 + 0.6). The floor
    // hangs on bone 0, so it stays still while bone 1 bobs.
    const DemoBox boxes[] = {
        {{0, -0.05f, 0}, {2.5f, 0.05f, 2.5f}, 0, 6},       // floor
        {{0, 2.25f, 0}, {0.5f, 0.75f, 0.3f}, 1, 2},         // body
        {{0, 3.45f, 0}, {0.35f, 0.35f, 0.35f}, 2, 1},       // head
        {{0, 3.85f, 0}, {0.38f, 0.08f, 0.38f}, 2, 0},       // hat
        {{-0.85f, 2.2f, 0}, {0.15f, 0.6f, 0.15f}, 3, 4},    // left arm
        {{0.85f, 2.2f, 0}, {0.15f, 0.6f, 0.15f}, 4, 4},     // right arm
        {{-0.28f, 0.75f, 0}, {0.18f, 0.75f, 0.18f}, 5, 5},  // left leg
        {{0.28f, 0.75f, 0}, {0.18f, 0.75f, 0.18f}, 6, 5},   // right leg
    };
    for (const DemoBox& b : boxes) addDemoBox(m, b);
    finishDemoPools(m);
    setOneTexturedGroup(m, textureName, "フィギュア");

    m.boneCount = static_cast<int>(std::size(bones));
    m.motionCount = 2;
    m.boneKeyCapacity = 2;
    m.motions[0].defined = 1;
    m.motions[0].name = utf8ToSjis("待機");
    m.motions[0].length = kMotionLength;
    m.motions[1].defined = 1;
    m.motions[1].name = utf8ToSjis("歩き");
    m.motions[1].length = kMotionLength;
    for (int b = 0; b < m.boneCount; ++b) {
        m.bones[b].name = utf8ToSjis(bones[b].name);
        m.bones[b].parent = bones[b].parent;
        m.boneRests[b].position = bones[b].rest;
        // Each bone first gets still keys in both motions; the calls after the loop replace them
        // for the moving bones, and bone 0 keeps these.
        m.bones[b].keyTables.assign(2, BoneKeyTable{});
        for (int motion = 0; motion < 2; ++motion) {
            const float still[5] = {0, 0, 0, 0, 0};
            addSwing(m, b, motion, Vec3{1, 0, 0}, still, still);
        }
    }
    const Vec3 x{1, 0, 0}, z{0, 0, 1}, y{0, 1, 0};
    const float none[5] = {0, 0, 0, 0, 0};
    // Standing: the right arm waves overhead, the body breathes, the head looks about.
    addSwing(m, 1, 0, x, none, {0, 0.04f, 0, 0.04f, 0});
    addSwing(m, 2, 0, y, {0, 20, 0, -20, 0}, none);
    addSwing(m, 3, 0, z, {8, 12, 8, 12, 8}, none);
    addSwing(m, 4, 0, z, {-130, -155, -130, -155, -130}, none);
    // Walking: legs and arms swing in opposition, the body bobs twice per stride.
    addSwing(m, 1, 1, x, none, {0, 0.08f, 0, 0.08f, 0});
    addSwing(m, 2, 1, y, none, none);
    addSwing(m, 3, 1, x, {35, 0, -35, 0, 35}, none);
    addSwing(m, 4, 1, x, {-35, 0, 35, 0, -35}, none);
    // At frames 15 and 45 both legs are at 0 degrees, just when the body's bob is at 0.08; at 0,
    // 30 and 60 they are spread widest and the bob is 0.
    addSwing(m, 5, 1, x, {-30, 0, 30, 0, -30}, none);
    addSwing(m, 6, 1, x, {30, 0, -30, 0, 30}, none);
}

std::vector<std::uint8_t> demoFigureTexture(int& width, int& height) {
    width = height = kTile * kTiles;
    std::vector<std::uint8_t> bgra(static_cast<std::size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Pixel (37, 20) lies in tile 6 at (5, 4): 9 / 3 = 3 is a stripe, so the grey 200
            // becomes 160.
            const int tile = (y / kTile) * kTiles + x / kTile;
            const int lx = x % kTile, ly = y % kTile;
            // A lighter border and a diagonal stripe make the texture visible on every part.
            const bool border = lx == 0 || ly == 0 || lx == kTile - 1 || ly == kTile - 1;
            const bool stripe = ((lx + ly) / 3) % 3 == 0;
            const float k = border ? 1.15f : (stripe ? 0.8f : 1.0f);
            std::uint8_t* p = &bgra[(static_cast<std::size_t>(y) * width + x) * 4];
            for (int c = 0; c < 3; ++c) {
                // The image is BGRA but the table is RGB, hence 2 - c. The border factor can leave
                // the byte range, as in 230 * 1.15 = 264.5, so the value is clamped before the
                // conversion.
                const float v = kTileColours[tile][2 - c] * k;
                p[c] = static_cast<std::uint8_t>(v > 255 ? 255 : v);
            }
            p[3] = 255;
        }
    }
    return bgra;
}

}  // namespace qv::tools
