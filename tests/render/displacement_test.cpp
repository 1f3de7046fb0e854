// Shading type 7: the displaced copy made at the buffer rebuild (subdivided, welded, pushed along the
// face normals by the height map), its fallback to type 0, and its drawing in the model's place.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "anim/device_buffers.h"
#include "anim/displacement_build.h"
#include "base/gfx/device.h"
#include "render/model_drawing.h"
#include "render/vertex_formats.h"
#include "tests/render/render_fixture.h"

namespace qv {
namespace {

using testing::RenderFixture;

constexpr int kHeightEntry = 1;

struct DisplacementTest : RenderFixture {
    DisplacementTest() { build(platform({.log = true})); }

    // A unit quad in the xy plane (face normal +z, UV = (x, y)) in slot `slot`, type 7, displacement
    // scale 2, its height map entry in use.
    ModelSlot& quad(int slot = 0, int level = 0) {
        ModelSlot& m = makeModel(slot, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
        addFace(m, {0, 1, 2, 3});
        m.textureCount = 2;
        m.textures[kHeightEntry] = TextureEntry{1, "height.zki", 2, 2};
        m.displacementTexture = kHeightEntry;
        m.displacementScale = 2.0f;
        m.subdivisionLevel = static_cast<std::int16_t>(level);
        m.shadingType = ShadingType::Displaced;
        m.rebuild = 1;
        return m;
    }
    // A 2 x 2 height map: first (blue) bytes 100, 0 on row 0 and 50, 200 on row 1.
    gfx::Texture* heightMap(int slot = 0) {
        gfx::Texture* t = device.CreateTexture(2, 2, 1, gfx::Format::A8R8G8B8, false);
        gfx::LockedRect r;
        EXPECT_TRUE(t->LockRect(0, r));
        const std::uint8_t blue[2][2] = {{100, 0}, {50, 200}};
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 2; ++x) {
                std::uint8_t* texel = static_cast<std::uint8_t*>(r.bits) + y * r.pitch + 4 * x;
                texel[0] = blue[y][x], texel[1] = 7, texel[2] = 7, texel[3] = 255;
            }
        t->UnlockRect(0);
        st().modelRuntimes[slot]->textures[kHeightEntry] = t;
        return t;
    }
    ModelRuntime& rt0() { return *st().modelRuntimes[0]; }
    const ModelSlot* copyOf(int slot) { return st().displacedModels[slot].get(); }
    long logLines(const std::string& text) const {
        long n = 0;
        for (const std::string& line : log.lines) n += line.find(text) != std::string::npos;
        return n;
    }
};

TEST_F(DisplacementTest, AQuadIsPushedAlongItsNormalByTheHeightMap) {
    quad();
    heightMap();
    ASSERT_TRUE(buildDisplacedModel(*engine, 0));
    const ModelSlot* r = copyOf(0);
    ASSERT_NE(r, nullptr);
    // Corner (x, y) samples row min(trunc(2y), 1), column max(trunc(2x) - 1, 0); scale 2 x 0.0005 per level.
    const Vec3 expected[4] = {{0, 0, 100 * 0.001f}, {1, 0, 0}, {1, 1, 200 * 0.001f}, {0, 1, 50 * 0.001f}};
    ASSERT_EQ(r->positionCount, 4);
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        EXPECT_FLOAT_EQ(r->positions[k].x, expected[k].x);
        EXPECT_FLOAT_EQ(r->positions[k].y, expected[k].y);
        EXPECT_FLOAT_EQ(r->positions[k].z, expected[k].z);
    }
    EXPECT_EQ(r->groups[0].displayMode, DisplayMode::Smooth);
    // The model itself is untouched.
    EXPECT_EQ(st().modelSlots[0]->positions[2].z, 0.0f);
    // The copy goes when its model's slot is released.
    releaseModel(*engine, 0);
    EXPECT_EQ(copyOf(0), nullptr);
}

TEST_F(DisplacementTest, ASubdividedQuadIsWeldedAndEachPositionPushedOnce) {
    quad(0, 1);
    heightMap();
    ASSERT_TRUE(buildDisplacedModel(*engine, 0));
    const ModelSlot* r = copyOf(0);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->faceCount, 4);
    ASSERT_EQ(r->positionCount, 9);  // the four quads share their edges and centre
    // Heights by grid point (x, y) in halves: column 0 for x <= 1/2, row 1 for y >= 1/2.
    auto heightOf = [](float x, float y) {
        const int row = y >= 0.5f ? 1 : 0, column = x >= 1.0f ? 1 : 0;
        const int h[2][2] = {{100, 0}, {50, 200}};
        return h[row][column];
    };
    for (int k = 0; k < 9; ++k) {
        const Vec3& p = r->positions[k];
        SCOPED_TRACE(::testing::Message() << p.x << ", " << p.y);
        EXPECT_FLOAT_EQ(p.z, static_cast<float>(heightOf(p.x, p.y)) * 0.001f);
    }
    // The copy's normals are the smooth normals of the displaced surface.
    EXPECT_GT(r->normalCount, 0);
    for (int f = 0; f < r->faceCount; ++f) EXPECT_GT(r->faces[f].normal.z, 0.5f);
}

TEST_F(DisplacementTest, ABlackHeightMapKeepsTheSubdividedPositions) {
    quad(0, 2);
    gfx::Texture* t = heightMap();
    gfx::LockedRect r;
    ASSERT_TRUE(t->LockRect(0, r));
    for (int y = 0; y < 2; ++y) std::memset(static_cast<std::uint8_t*>(r.bits) + y * r.pitch, 0, 8);
    t->UnlockRect(0);
    ASSERT_TRUE(buildDisplacedModel(*engine, 0));
    EXPECT_EQ(copyOf(0)->positionCount, 25);
    for (int k = 0; k < copyOf(0)->positionCount; ++k) EXPECT_EQ(copyOf(0)->positions[k].z, 0.0f);
}

TEST_F(DisplacementTest, CoordinatesWrapIntoTheUnitRange) {
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const float cases[][2] = {{1.25f, 0.25f}, {-0.5f, 0.5f}, {1.0f, 1.0f}, {0.0f, 0.0f}, {3.5f, 0.5f},
                              {-2.75f, 0.25f}, {nan, 0.0f}, {inf, 0.0f}, {-inf, 0.0f}};
    for (const auto& c : cases) EXPECT_FLOAT_EQ(wrapHeightCoordinate(c[0]), c[1]) << c[0];
    const float far = wrapHeightCoordinate(1e20f);
    EXPECT_GE(far, 0.0f);
    EXPECT_LE(far, 1.0f);
    // A wrapped UV of (1.25, -0.5) samples (0.25, 0.5): row 1, column 0; a UV of (1, 1) the last texel.
    ModelSlot& m = quad();
    m.uvs[0] = Vec2{1.25f, -0.5f};
    heightMap();
    ASSERT_TRUE(buildDisplacedModel(*engine, 0));
    EXPECT_FLOAT_EQ(copyOf(0)->positions[0].z, 50 * 0.001f);
    EXPECT_FLOAT_EQ(copyOf(0)->uvs[0].x, 0.25f);
    EXPECT_FLOAT_EQ(copyOf(0)->uvs[0].y, 0.5f);
    EXPECT_FLOAT_EQ(copyOf(0)->positions[2].z, 200 * 0.001f);
}

TEST_F(DisplacementTest, AFailedBuildFallsBackToType0) {
    // The height map's entry is not in use: nothing is built.
    ModelSlot& unused = quad();
    unused.textures[kHeightEntry].inUse = 0;
    ASSERT_TRUE(rebuildDeviceBuffers(*engine, 0));
    EXPECT_EQ(unused.shadingType, ShadingType::Expanded);
    EXPECT_EQ(copyOf(0), nullptr);
    // In use but never loaded (no file name): the log says so and the copy stays referenced.
    ModelSlot& unloaded = quad();
    unloaded.textures[kHeightEntry].fileName.clear();
    ASSERT_TRUE(rebuildDeviceBuffers(*engine, 0));
    EXPECT_EQ(unloaded.shadingType, ShadingType::Expanded);
    EXPECT_EQ(logLines("Displacement用Tex == NULL"), 1);
    EXPECT_NE(copyOf(0), nullptr);
    EXPECT_EQ(rt0().vertexBuffers[0], nullptr);
    // Drawn plainly, from its own positions, and nothing is said.
    makeObject(0);
    drawObjects(*engine);
    ASSERT_EQ(device.count("DrawPrimitiveUP"), 1u);
    ModelVertex v;
    std::memcpy(&v, device.last("DrawPrimitiveUP")->data.data(), sizeof v);
    EXPECT_EQ(v.z, 0.0f);
    EXPECT_TRUE(notices.lines.empty());
    // An entry index past the table fails the same way.
    ModelSlot& far = quad();
    far.displacementTexture = 300;
    EXPECT_FALSE(buildDisplacedModel(*engine, 0));
}

TEST_F(DisplacementTest, TheCopyIsDrawnWithTheModelsOwnTexture) {
    ModelSlot& m = quad();
    heightMap();
    gfx::Texture* colour = device.CreateTexture(4, 4, 1, gfx::Format::A8R8G8B8, false);
    m.textureCount = 3;
    m.textures[2] = TextureEntry{1, "colour.zki", 4, 4};
    st().modelRuntimes[0]->textures[2] = colour;
    m.groups[0].textureIndex = 2;
    ASSERT_TRUE(rebuildDeviceBuffers(*engine, 0));
    ASSERT_EQ(m.shadingType, ShadingType::Displaced);
    makeObject(0);
    drawObjects(*engine);
    const auto draws = device.named("DrawPrimitiveUP");
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0]->u(1), 2u);
    EXPECT_EQ(draws[0]->state->renderState(gfx::RenderState::ShadeMode), gfx::ShadeGouraud);
    EXPECT_EQ(device.last("SetTexture")->object, colour);
    std::vector<ModelVertex> v(6);
    std::memcpy(v.data(), draws[0]->data.data(), 6 * sizeof(ModelVertex));
    EXPECT_FLOAT_EQ(v[0].z, 0.1f);  // corner 0 of the displaced copy
    EXPECT_FLOAT_EQ(v[2].z, 0.2f);
    EXPECT_GT(v[0].nz, 0.0f);  // its smooth normal
    // A type-7 model whose copy was never made draws nothing.
    st().displacedModels[0].reset();
    device.clearCalls();
    drawObjects(*engine);
    EXPECT_EQ(device.count("DrawPrimitiveUP"), 0u);
}

TEST_F(DisplacementTest, TheScratchSlotsAreReplacedAndCannotBeDisplacedThemselves) {
    ModelSlot& other = makeModel(254, {{5, 5, 5}});
    other.fileName = "kept.zkp";
    quad();
    heightMap();
    ASSERT_TRUE(buildDisplacedModel(*engine, 0));
    ASSERT_NE(st().modelSlots[254], nullptr);
    EXPECT_NE(st().modelSlots[254]->fileName, "kept.zkp");
    // Its own model would be released by its own build.
    quad(254);
    heightMap(254);
    EXPECT_FALSE(buildDisplacedModel(*engine, 254));
    EXPECT_FALSE(buildDisplacedModel(*engine, 255));
    EXPECT_NE(st().modelSlots[254], nullptr);
}

TEST_F(DisplacementTest, AHugeSubdivisionLevelStopsWhenNothingMoreSplits) {
    quad(0, 30000);
    heightMap();
    ASSERT_TRUE(buildDisplacedModel(*engine, 0));
    EXPECT_LE(copyOf(0)->faceCount, kFullFaceCapacity);
    EXPECT_GT(copyOf(0)->faceCount, 16000);
}

}  // namespace
}  // namespace qv
