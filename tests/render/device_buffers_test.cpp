/*
 * Builds the device buffers of a model for its different shading types and reads them back byte by
 * byte. Each test fills model slot 0, sets a type and the rebuild flag, calls rebuildDeviceBuffers
 * and then inspects the runtime of that slot: vertex and index buffers, index counts, and the
 * welded or bone-pair set behind them. Sizes and offsets are written as plain numbers, so a change
 * of a vertex layout has to be made here as well.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "anim/device_buffers.h"
#include "tests/render/render_fixture.h"

namespace qv {
namespace {

using testing::RenderFixture;

struct DeviceBuffersTest : RenderFixture {
    ModelRuntime& rt() { return *st().modelRuntimes[0]; }
    // A successful rebuild clears the flag, so it is raised again before each call, also when the
    // same model is built for several types in turn.
    bool rebuild(ModelSlot& m, ShadingType type) {
        m.shadingType = type;
        m.rebuild = 1;
        return rebuildDeviceBuffers(*engine, 0);
    }
    // T has to match the width of the buffer, 16 or 32 bits. The wrong one would still copy, but
    // would split or join the indices.
    template <class T>
    std::vector<T> indices(int group) {
        gfx::IndexBuffer* ib = rt().indexBuffers[group];
        std::vector<T> out(ib->size() / sizeof(T));
        std::memcpy(out.data(), ib->Lock(), ib->size());
        ib->Unlock();
        return out;
    }
};

TEST_F(DeviceBuffersTest, QuadIsTwoFanTrianglesAndALineGivesNothing) {
    ModelSlot& m = makeModel(0, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
    addFace(m, {0, 1, 2, 3});
    addFace(m, {0, 2}, 1);  // a line, alone in group 1
    m.groupCount = 2;
    for (ShadingType type : {ShadingType::GroupBuffers, ShadingType::Welded, ShadingType::EffectSkinned}) {
        SCOPED_TRACE(storedValue(type));
        ASSERT_TRUE(rebuild(m, type));
        // The counts are indices, not faces: the quad becomes the fan 0 1 2, 0 2 3 and gives 6,
        // while a face of two corners adds none.
        EXPECT_EQ(rt().groupCounts[0], 6);
        EXPECT_EQ(rt().groupCounts[1], 0);
        if (type == ShadingType::GroupBuffers) {
            EXPECT_EQ(rt().vertexBuffers[0]->size(), 6u * 36u);
            // A group without triangles gets no buffer at all, so its handle has to be checked
            // before use.
            EXPECT_EQ(rt().vertexBuffers[1], nullptr);
        } else {
            EXPECT_EQ(indices<std::uint16_t>(0), (std::vector<std::uint16_t>{0, 1, 2, 0, 2, 3}));
        }
    }
    EXPECT_EQ(m.rebuild, 0);
}

TEST_F(DeviceBuffersTest, Type1VertexLayoutAndColourPacking) {
    ModelSlot& m = makeModel(0, {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}});
    m.normals[2] = Vec3{0, 1, 0};
    m.uvs[2] = Vec2{0.25f, 0.75f};
    m.modelColour[1] = 128;
    m.groups[0].colour[0] = 200;
    m.groups[0].colour[1] = 100;
    m.groups[0].colour[2] = 50;
    addFace(m, {0, 1, 2});
    ASSERT_TRUE(rebuild(m, ShadingType::GroupBuffers));
    // Skips two vertices of 36 bytes to reach the third. Position starts at byte 0, normal at 12,
    // the packed colour at 24 and the texture coordinates at 28, hence the three separate copies.
    const auto* v = static_cast<const std::uint8_t*>(rt().vertexBuffers[0]->Lock()) + 2 * 36;
    float f[8];
    std::uint32_t colour;
    std::memcpy(f, v, 24);
    std::memcpy(&colour, v + 24, 4);
    std::memcpy(f + 6, v + 28, 8);
    rt().vertexBuffers[0]->Unlock();
    EXPECT_EQ(f[0], 7);
    EXPECT_EQ(f[2], 9);
    EXPECT_EQ(f[4], 1);  // normal y
    EXPECT_EQ(f[6], 0.25f);
    EXPECT_EQ(f[7], 0.75f);
    // R 255/255 x 200 = 200, G 128/255 x 100 = 50.2 -> 50, B 50, A 255.
    EXPECT_EQ(colour, 0xFFC83232u);

    // Vertex colours take the colour pool instead.
    m.vertexColours = 1;
    // The model colour still scales the pool colour, as green shows, while the group colour set
    // above no longer has a part in it.
    m.colours[0] = Vec4{10, 20, 30, 40};
    ASSERT_TRUE(rebuild(m, ShadingType::GroupBuffers));
    std::memcpy(&colour, static_cast<const std::uint8_t*>(rt().vertexBuffers[0]->Lock()) + 24, 4);
    rt().vertexBuffers[0]->Unlock();
    EXPECT_EQ(colour, 0x280A0A1Eu);  // A 40, R 10, G 128/255 x 20 = 10.04 -> 10, B 30
}

TEST_F(DeviceBuffersTest, WeldingByPositionAndUv) {
    ModelSlot& m = makeModel(0, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}});
    // Two more pool entries: position 0 again with another UV, and position 0 with its UV but another normal.
    m.uvs.push_back(Vec2{0.5f, 0.5f});
    m.normals.push_back(Vec3{1, 0, 0});
    // The counts have to follow the pools, or the added entries would lie outside the range that
    // the corners may name. The positions stay at three.
    m.uvCount = m.normalCount = 4;
    addFace(m, {0, 1, 2});
    Face& other = addFace(m, {0, 1, 2});
    other.corners[0].uv = 3;      // same position, different UV: a new vertex
    Face& third = addFace(m, {0, 1, 2});
    third.corners[1].normal = 3;  // same position and UV, different normal: the first vertex
    ASSERT_TRUE(rebuild(m, ShadingType::Welded));
    const WeldedVertexSet& set = *rt().weldedSet;
    // Nine corners come down to four vertices: the three of the first face and the one with the
    // different UV.
    ASSERT_EQ(set.vertexCount, 4);
    EXPECT_EQ(set.groupFaces[0][1].vertex[0], 3);
    EXPECT_EQ(set.groupFaces[0][2].vertex[1], 1);
    // The first corner to make a vertex also sets its normal, so vertex 1 keeps (0, 0, 1) and the
    // third face's (1, 0, 0) is dropped.
    EXPECT_EQ(set.normals[1].z, 1.0f);
    EXPECT_EQ(rt().vertexBuffers[0]->size(), 4u * 36u);

    // Type 4 rebuilds the set without skinned positions and a 32-byte layout carrying weight and bone.
    m.weights[1] = VertexWeight{7, 2, 0.75f, 0};
    ASSERT_TRUE(rebuild(m, ShadingType::EffectSkinned));
    EXPECT_FALSE(rt().weldedSet->hasSkinnedPositions);
    // Vertex 1 starts at byte 32 of this layout, with its weight at byte 12 and its first bone at
    // byte 16.
    const auto* v = static_cast<const std::uint8_t*>(rt().vertexBuffers[0]->Lock()) + 32;
    float weight;
    std::uint32_t bone;
    std::memcpy(&weight, v + 12, 4);
    std::memcpy(&bone, v + 16, 4);
    rt().vertexBuffers[0]->Unlock();
    EXPECT_EQ(weight, 0.75f);
    EXPECT_EQ(bone, 7u);
}

TEST_F(DeviceBuffersTest, IndexWidthFollowsTheGroupsFaceCount) {
    struct Case {
        int faces;
        bool wide;
    };
    // The limit is on faces, not on vertices: both groups weld to three vertices, yet 10001 faces
    // get 4-byte indices, 30003 * 4 = 120012 bytes.
    for (const Case c : {Case{10000, false}, Case{10001, true}}) {
        ModelSlot& m = makeModel(0, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}});
        for (int f = 0; f < c.faces; ++f) addFace(m, {0, 1, 2});
        ASSERT_TRUE(rebuild(m, ShadingType::Welded));
        EXPECT_EQ(rt().indexBuffers[0]->is32Bit(), c.wide) << c.faces;
        EXPECT_EQ(rt().groupCounts[0], 3 * c.faces);
        EXPECT_EQ(rt().indexBuffers[0]->size(), 3u * c.faces * (c.wide ? 4u : 2u));
    }
}

TEST_F(DeviceBuffersTest, SmallGroupNamingHighVerticesGetsWideIndices) {
    // Group 0 welds 69999 distinct vertices; group 1's one face names vertices numbered past 65535.
    ModelSlot& m = makeModel(0, {});
    for (int k = 0; k < 70002; ++k) {
        m.positions.push_back(Vec3{float(k), 0, 0});
        m.uvs.push_back(Vec2{});
        m.normals.push_back(Vec3{0, 0, 1});
        m.weights.push_back(VertexWeight{});
    }
    m.positionCount = m.uvCount = m.normalCount = static_cast<int>(m.positions.size());
    for (int f = 0; f + 2 < 69999; f += 3) addFace(m, {f, f + 1, f + 2});
    addFace(m, {69999, 70000, 70001}, 1);
    m.groupCount = 2;
    ASSERT_TRUE(rebuild(m, ShadingType::Welded));
    ASSERT_TRUE(rt().indexBuffers[1]->is32Bit());
    // The face count alone would choose 16 bits for this single face, and 69999 would then wrap to
    // 4463, so the highest vertex number has to count too.
    EXPECT_EQ(indices<std::uint32_t>(1), (std::vector<std::uint32_t>{69999, 70000, 70001}));
}

TEST_F(DeviceBuffersTest, BonePairSetMarksMixedAndBlendedFaces) {
    // Face 0 mixes the pairs (1, 0) and (2, 0); face 1 shares position 2 with it; face 2 is far away.
    ModelSlot& m = makeModel(0, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {2, 1, 0}, {2, 2, 0},
                                 {5, 5, 0}, {6, 5, 0}, {6, 6, 0}});
    m.boneCount = 3;
    for (int k : {0, 1}) m.weights[k] = VertexWeight{1, 0, 1.0f, 0};
    for (int k : {2, 3, 4, 5, 6, 7}) m.weights[k] = VertexWeight{2, 0, 1.0f, 0};
    addFace(m, {0, 1, 2});
    addFace(m, {2, 3, 4});
    addFace(m, {5, 6, 7});
    ASSERT_TRUE(rebuild(m, ShadingType::BonePairs));
    const BonePairSet& set = *rt().bonePairSet;
    // Mixed means that the corners of a face follow different bone pairs. Blended adds the faces
    // that touch a position of a mixed face, here face 1 through position 2, and the vertex mask
    // covers the positions of both.
    EXPECT_EQ(set.mixedFaceMask, (std::vector<std::uint8_t>{1, 0, 0}));
    EXPECT_EQ(set.blendedFaceMask, (std::vector<std::uint8_t>{1, 1, 0}));
    EXPECT_EQ(set.vertexMask, (std::vector<std::uint8_t>{1, 1, 1, 1, 1, 0, 0, 0}));
    // Faces 1 and 2 share the pair (2, 0): one sub-mesh of six welded vertices and a 40-byte buffer.
    ASSERT_EQ(set.groups[0].size(), 1u);
    const BonePairSubmesh& s = set.groups[0][0];
    EXPECT_EQ(s.primaryBone, 2);
    // Face 1 is in the sub-mesh although it is marked as blended; only the mixed face 0 is left
    // out. The six vertices are positions 2 to 7.
    EXPECT_EQ(s.vertexCount, 6);
    EXPECT_EQ(s.indexCount, 6);
    EXPECT_EQ(s.vertexBuffer->size(), 6u * 40u);
}

TEST_F(DeviceBuffersTest, ThirtyThreeBonePairsKeepThirtyTwoSubmeshes) {
    ModelSlot& m = makeModel(0, {});
    m.boneCount = 40;
    for (int f = 0; f < 34; ++f) {
        for (int k = 0; k < 3; ++k) {
            m.positions.push_back(Vec3{float(f), float(k), 0});
            m.uvs.push_back(Vec2{});
            m.normals.push_back(Vec3{0, 0, 1});
            // Face 33 uses the pair of face 0 again, but comes after the 32nd sub-mesh was made.
            const int bone = f == 33 ? 0 : f;
            m.weights.push_back(VertexWeight{static_cast<std::uint16_t>(bone), 0, 1.0f, 0});
        }
        addFace(m, {3 * f, 3 * f + 1, 3 * f + 2});
    }
    m.positionCount = m.uvCount = m.normalCount = static_cast<int>(m.positions.size());
    ASSERT_TRUE(rebuild(m, ShadingType::BonePairs));
    const BonePairSet& set = *rt().bonePairSet;
    // Faces 0 to 32 bring 33 different pairs, and the last of them finds no sub-mesh left.
    ASSERT_EQ(set.groups[0].size(), 32u);
    // Face 33 has the pair of sub-mesh 0 but is not added to it, so the faces after the limit was
    // reached are not collected even when their pair is known.
    EXPECT_EQ(set.groups[0][0].faces.size(), 1u);
    // The faces left over are not marked as mixed either, so the masks do not tell that they are
    // absent from the sub-meshes.
    EXPECT_EQ(set.mixedFaceMask[32], 0);
    EXPECT_EQ(set.mixedFaceMask[33], 0);
    EXPECT_EQ(set.vertexMask[3 * 32], 0);
}

TEST_F(DeviceBuffersTest, FlagAndTypeRules) {
    // No positions: skipped, the flag stays set.
    ModelSlot& empty = makeModel(0, {});
    empty.rebuild = 1;
    empty.shadingType = ShadingType::GroupBuffers;
    EXPECT_FALSE(rebuildDeviceBuffers(*engine, 0));
    EXPECT_EQ(empty.rebuild, 1);

    // Type 7 without a height map in use cannot build its displaced copy: it falls back to type 0 with no buffers.
    ModelSlot& m = makeModel(0, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}});
    addFace(m, {0, 1, 2});
    // Real buffers are made first, so that the null handle after the fallback shows that the old
    // ones were let go.
    ASSERT_TRUE(rebuild(m, ShadingType::GroupBuffers));
    ASSERT_NE(rt().vertexBuffers[0], nullptr);
    ASSERT_TRUE(rebuild(m, ShadingType::Displaced));
    EXPECT_EQ(m.shadingType, ShadingType::Expanded);
    EXPECT_EQ(rt().vertexBuffers[0], nullptr);
    EXPECT_EQ(rt().groupCounts[0], 0);

    // A failed creation leaves the handle null.
    device.failCreation(true);
    // The rebuild still reports success when the device cannot create a buffer. The index count
    // goes to zero together with the handle, so the two agree.
    ASSERT_TRUE(rebuild(m, ShadingType::Welded));
    EXPECT_EQ(rt().vertexBuffers[0], nullptr);
    EXPECT_EQ(rt().groupCounts[0], 0);
    device.failCreation(false);
}

TEST_F(DeviceBuffersTest, BadCornerIndicesReadAsZero) {
    ModelSlot& m = makeModel(0, {{1, 1, 1}, {2, 2, 2}, {3, 3, 3}});
    Face& f = addFace(m, {0, 1, 2});
    // Covers an index past the end, negative ones and a very large one in a single corner, which
    // each buffer type has to get through.
    f.corners[1] = Corner{99999, -5, 1 << 30, -1};
    f.group = 0;
    for (ShadingType type :
         {ShadingType::GroupBuffers, ShadingType::Welded, ShadingType::BonePairs, ShadingType::EffectSkinned})
        EXPECT_TRUE(rebuild(m, type)) << storedValue(type);
    // A bad position index gives the zero vector, not pool entry 0, which is (1, 1, 1) here. The
    // set looked at is that of the last type in the loop.
    EXPECT_EQ(rt().weldedSet->positions[1].x, 0.0f);
}

}  // namespace
}  // namespace qv
