/*
 * Draws small hand-made models through drawObjects on a recording device and checks what reached
 * it: vertex bytes, primitive type and count, and the state kept with each call. The tests set
 * model, group or object fields directly, draw a frame, then read the records. Plain faces arrive
 * as DrawPrimitiveUP data, while the buffered shading types need rebuild set and
 * rebuildDeviceBuffers run before the frame. The call list is cleared before a frame, so counts
 * belong to that frame alone.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "anim/device_buffers.h"
#include "anim/skinning.h"
#include "render/model_drawing.h"
#include "render/renderer_state.h"
#include "render/vertex_formats.h"
#include "tests/render/render_fixture.h"

namespace qv {
namespace {

using gfx::CallRecord;
using gfx::RenderState;
using testing::RenderFixture;

// Copies the recorded bytes into vertices of their own, so they stay readable after the next
// drawModel clears the call list. The division drops a partial vertex at the end: 240 bytes at 40
// per vertex give the 6 corners of a plain quad.
std::vector<ModelVertex> verticesOf(const CallRecord& r) {
    std::vector<ModelVertex> v(r.data.size() / sizeof(ModelVertex));
    std::memcpy(v.data(), r.data.data(), v.size() * sizeof(ModelVertex));
    return v;
}

struct ModelDrawingTest : RenderFixture {
    // A unit quad in model slot 0 drawn by object 0.
    ModelSlot& quadModel() {
        ModelSlot& m = makeModel(0, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
        addFace(m, {0, 1, 2, 3});
        makeObject(0);
        return m;
    }
    // Draws one frame of all objects and returns only the draws that carry their vertices with the
    // call. Draws from device buffers are not in the result; they must be looked up on the device,
    // which keeps this frame's calls until the next clear.
    std::vector<const CallRecord*> drawModel(int object = 0) {
        device.clearCalls();
        drawObjects(*engine);
        (void)object;
        return device.named("DrawPrimitiveUP");
    }
};

// Pins the corner order of each copy of a face. The quad is a fan from corner 0: (0,1,2) and
// (0,2,3). The mirrored copy negates x, which flips the winding, so its triangles run backwards:
// (2,1,0) and (3,2,0). The back face is a fan from the last corner, (3,2,1) and (3,1,0), with its
// normals negated.
TEST_F(ModelDrawingTest, QuadMirrorAndBackFaceOrders) {
    const Vec3 c[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    auto mirrored = [](Vec3 p) { return Vec3{-p.x, p.y, p.z}; };
    struct Case {
        int mirror, doubleSided;
        std::vector<Vec3> expected;
        std::vector<float> normalZ;
    };
    const Case cases[] = {
        {0, 0, {c[0], c[1], c[2], c[0], c[2], c[3]}, {1, 1, 1, 1, 1, 1}},
        {1, 0,
         {c[0], c[1], c[2], c[0], c[2], c[3], mirrored(c[2]), mirrored(c[1]), mirrored(c[0]), mirrored(c[3]),
          mirrored(c[2]), mirrored(c[0])},
         {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
        {0, 1, {c[0], c[1], c[2], c[0], c[2], c[3], c[3], c[2], c[1], c[3], c[1], c[0]},
         {1, 1, 1, 1, 1, 1, -1, -1, -1, -1, -1, -1}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(::testing::Message() << "mirror " << k.mirror << " double " << k.doubleSided);
        ModelSlot& m = quadModel();
        // Both flags are written in every case, so no case relies on what the one before it left
        // in the group.
        m.groups[0].mirror = k.mirror;
        m.groups[0].doubleSided = k.doubleSided;
        const auto draws = drawModel();
        ASSERT_EQ(draws.size(), 1u);
        EXPECT_EQ(draws[0]->u(0), static_cast<std::uint32_t>(gfx::PrimitiveType::TriangleList));
        // Extra copies join the same draw: 6 corners make 2 triangles, and 12 corners with a
        // mirror or back face make 4.
        EXPECT_EQ(draws[0]->u(1), k.expected.size() / 3);
        EXPECT_EQ(draws[0]->u(2), 40u);
        const auto v = verticesOf(*draws[0]);
        ASSERT_EQ(v.size(), k.expected.size());
        for (std::size_t i = 0; i < v.size(); ++i) {
            EXPECT_EQ(v[i].x, k.expected[i].x) << i;
            EXPECT_EQ(v[i].y, k.expected[i].y) << i;
            EXPECT_EQ(v[i].nz, k.normalZ[i]) << i;
        }
    }
}

// Follows one double-sided quad through both colour paths. Corners 0 to 5 of the draw are the
// front, 6 to 11 the back.
TEST_F(ModelDrawingTest, FrontVertexColoursAndBackFaceColourPool) {
    ModelSlot& m = quadModel();
    m.groups[0].colour[0] = 100;
    m.groups[0].specularColour[0] = 1;
    m.groups[0].specularColour[1] = 2;
    m.groups[0].specularColour[2] = 3;
    m.groups[0].doubleSided = 1;
    m.modelColour[3] = 127.5f;
    // Entry 3 is the one to fill because the back face starts at corner 3, so v[6] reads it. Its
    // alpha of 40 is scaled by the model's: 40 x 127.5 / 255 = 20.
    m.colours[3] = Vec4{10, 20, 30, 40};
    const auto v = verticesOf(*drawModel()[0]);
    // Front: group colour (100, 200, 200, 255) times the model colour (alpha 127.5 / 255 x 255 = 127).
    EXPECT_EQ(v[0].diffuse, 0x7F64C8C8u);
    EXPECT_EQ(v[0].specular, 0xFF010203u);
    // Back faces take the colour pool even when vertex colours are off; their specular is 0.
    EXPECT_EQ(v[6].diffuse, (20u << 24) | (10u << 16) | (20u << 8) | 30u);
    EXPECT_EQ(v[6].specular, 0u);

    // Without a colour pool the back faces fall back to the front colour.
    m.colours.clear();
    // The count goes to zero together with the pool, so the two agree that there are no colours.
    m.colourCount = 0;
    EXPECT_EQ(verticesOf(*drawModel()[0])[6].diffuse, 0x7F64C8C8u);
}

TEST_F(ModelDrawingTest, AnimatedModelDrawsSkinnedArraysAndFlatModeUsesTheFaceNormal) {
    ModelSlot& m = quadModel();
    m.animated = 1;
    // Only the skinned array is moved to z 3; the model's own positions stay at z 0, so the z of a
    // drawn vertex tells which array it came from.
    for (auto& p : m.skinnedPositions) p.z = 3;
    for (auto& n : m.smoothNormals) n = Vec3{0, 1, 0};
    auto v = verticesOf(*drawModel()[0]);
    EXPECT_EQ(v[0].z, 3.0f);
    EXPECT_EQ(v[0].ny, 1.0f);
    m.groups[0].displayMode = DisplayMode::Flat;
    // The face normal points along x and the smooth normals along y, so nx = 1 can only come from
    // the face.
    m.faces[0].normal = Vec3{1, 0, 0};
    const auto draws = drawModel();
    v = verticesOf(*draws[0]);
    EXPECT_EQ(v[0].nx, 1.0f);
    EXPECT_EQ(draws[0]->state->renderState(RenderState::ShadeMode), gfx::ShadeFlat);
}

// The corner count of a face picks its primitive: two corners make a line, one a point, each in a
// draw of its own.
TEST_F(ModelDrawingTest, TwoCornerFaceIsOneUnlitLineAndOneCornerAPoint) {
    ModelSlot& m = makeModel(0, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
    addFace(m, {0, 1});
    addFace(m, {2});
    makeObject(0);
    const auto draws = drawModel();
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0]->u(0), static_cast<std::uint32_t>(gfx::PrimitiveType::LineList));
    EXPECT_EQ(draws[0]->u(1), 1u);
    // A record keeps the state as it was at the moment of its draw. That is why lighting reads 0
    // here but 1 on the device once the frame is over.
    EXPECT_EQ(draws[0]->state->renderState(RenderState::Lighting), 0u);
    EXPECT_EQ(draws[0]->state->fvf, 0x152u);
    EXPECT_EQ(draws[0]->data.size(), 80u);
    EXPECT_EQ(draws[1]->u(0), static_cast<std::uint32_t>(gfx::PrimitiveType::PointList));
    EXPECT_EQ(device.state().renderState(RenderState::Lighting), 1u);  // set back after each draw

    // Mirroring doubles lines and points too, but as separate draws: 2 become 4, where a mirrored
    // quad stays one draw.
    m.groups[0].mirror = 1;
    EXPECT_EQ(drawModel().size(), 4u);
}

// Group 0 holds the quad and a line, group 1 a single triangle. Hiding group 0 has to remove both
// of its draws, the line as well as the triangles.
TEST_F(ModelDrawingTest, DisplayModeZeroSkipsTheGroupWithItsLines) {
    ModelSlot& m = quadModel();
    m.positions.push_back(Vec3{5, 5, 5});
    addFace(m, {0, 1});
    addFace(m, {1, 2, 3}, 1);
    m.groupCount = 2;
    m.groups[0].displayMode = DisplayMode::Hidden;
    const auto draws = drawModel();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0]->u(1), 1u);  // only group 1's triangle
}

// Points and wireframe change only the fill mode and keep Gouraud shading; flat is the one mode
// here that changes the shade mode.
TEST_F(ModelDrawingTest, DisplayModeStates) {
    struct Case {
        DisplayMode mode;
        std::uint32_t fill, shade;
    };
    const Case cases[] = {{DisplayMode::Points, gfx::FillPoint, gfx::ShadeGouraud},
                          {DisplayMode::Wireframe, gfx::FillWireframe, gfx::ShadeGouraud},
                          {DisplayMode::Flat, gfx::FillSolid, gfx::ShadeFlat},
                          {DisplayMode::Smooth, gfx::FillSolid, gfx::ShadeGouraud},
                          {DisplayMode::Curved, gfx::FillSolid, gfx::ShadeGouraud}};
    for (const Case& c : cases) {
        ModelSlot& m = quadModel();
        m.groups[0].displayMode = c.mode;
        const auto draws = drawModel();
        ASSERT_EQ(draws.size(), 1u) << storedValue(c.mode);
        EXPECT_EQ(draws[0]->state->renderState(RenderState::FillMode), c.fill) << storedValue(c.mode);
        EXPECT_EQ(draws[0]->state->renderState(RenderState::ShadeMode), c.shade) << storedValue(c.mode);
    }
    // Every model ends with solid fill.
    EXPECT_EQ(device.state().renderState(RenderState::FillMode), gfx::FillSolid);
}

TEST_F(ModelDrawingTest, ADisplayModePastTheNamedOnesKeepsTheModelsFillState) {
    // A file may carry any display mode; one that names none draws with the state the model set.
    ModelSlot& m = quadModel();
    // Wireframe differs from the solid fill that a model ends with, so a group that set solid for
    // an unknown mode would be noticed.
    m.fillMode = FillStyle::Wireframe;
    m.groups[0].displayMode = fromStored<DisplayMode>(9);
    const auto draws = drawModel();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0]->state->renderState(RenderState::FillMode), gfx::FillWireframe);
    EXPECT_TRUE(notices.lines.empty());
}

TEST_F(ModelDrawingTest, TextureIndexZeroUnbindsAndTrackKeysChooseTheTexture) {
    ModelSlot& m = quadModel();
    ModelRuntime& rt = *st().modelRuntimes[0];
    // Entry 0 gets a real texture as well, so the null binding below comes from index 0 itself and
    // not from an empty entry.
    for (int t : {0, 1, 2}) rt.textures[t] = device.CreateTexture(4, 4, 1, gfx::Format::A8R8G8B8, false);
    m.groups[0].textureIndex = 0;
    auto draws = drawModel();
    EXPECT_EQ(draws[0]->state->textures[0], nullptr);

    m.groups[0].textureIndex = 1;
    EXPECT_EQ(drawModel()[0]->state->textures[0], rt.textures[1]);

    // The group still asks for texture 1. The track's current key, number 1 of 2, names texture 2
    // and wins.
    GroupTrack* track = m.motions[0].ensureTrack(0);
    track->keyCount = 2;
    track->keys[1].textureIndex = 2;
    track->currentKey = 1;
    EXPECT_EQ(drawModel()[0]->state->textures[0], rt.textures[2]);
}

TEST_F(ModelDrawingTest, ToonForcesLightingOffAndBindsStageOne) {
    ModelSlot& m = quadModel();
    EXPECT_EQ(drawModel()[0]->state->renderState(RenderState::Lighting), 1u);
    m.lighting = 0;
    EXPECT_EQ(drawModel()[0]->state->renderState(RenderState::Lighting), 0u);
    // Lighting is switched back on first, so the 0 read after this comes from the toon texture and
    // not from the model's own flag.
    m.lighting = 1;
    gfx::Texture* toon = device.CreateTexture(32, 32, 1, gfx::Format::A8R8G8B8, false);
    st().toon.available = 1;
    st().toon.texture = toon;  // the engine releases it
    const auto draws = drawModel();
    EXPECT_EQ(draws[0]->state->renderState(RenderState::Lighting), 0u);
    EXPECT_EQ(draws[0]->state->textures[1], toon);
    // The second argument of stage 1 is the result of stage 0, so the toon texture is combined
    // with the colour already worked out there.
    EXPECT_EQ(draws[0]->state->stageState(1, gfx::TextureStageState::ColorArg2), gfx::TaCurrent);
}

TEST_F(ModelDrawingTest, Object252IsLiftedAndTintedButItsBackFacesAreNot) {
    ModelSlot& m = quadModel();
    m.groups[0].doubleSided = 1;
    // Object 0 draws the same model; hiding it leaves object 252's draw as the only one in the
    // frame.
    ObjectInit(*engine, 0)->shown = 0;
    ObjectSlot& o = makeObject(252);
    o.modelIndex = 0;
    const auto v = verticesOf(*drawModel()[0]);
    EXPECT_NEAR(v[0].z, 0.1f, 1e-6f);
    EXPECT_EQ(v[0].diffuse, 0x00FF00FFu);
    // Vertex 6 is the first back corner. It keeps the model's z of 0 while the front is raised by
    // 0.1.
    EXPECT_EQ(v[6].z, 0.0f);
    EXPECT_NE(v[6].diffuse, 0x00FF00FFu);
}

// Being shown takes more than the object's own flag: a model slot's flag counts too, and which
// slot is asked depends on the object's number.
TEST_F(ModelDrawingTest, ObjectsChooseTheirShownSource) {
    ModelSlot& m = quadModel();
    st().objectSlots[0]->shown = 0;
    ObjectSlot& high = makeObject(300);
    high.modelIndex = 0;
    EXPECT_EQ(drawModel().size(), 1u);  // object 300 reads model 0's own shown byte
    m.shown = 0;
    EXPECT_EQ(drawModel().size(), 0u);

    // Object 5 draws model 0, but its shown byte comes from model slot 5.
    m.shown = 1;
    // Object 300 is hidden so that the single draw at the end can only be object 5's.
    high.shown = 0;
    // Model 5 has no geometry. It lends object 5 nothing but its shown flag, so what is drawn
    // later must be model 0.
    makeModel(5, {}).shown = 0;
    makeObject(5).modelIndex = 0;
    EXPECT_EQ(drawModel().size(), 0u);
    st().modelSlots[5]->shown = 1;
    EXPECT_EQ(drawModel().size(), 1u);
}

// Runs the same quad through two buffered types, setting rebuild again after the type changes so
// that the buffers match it.
TEST_F(ModelDrawingTest, BufferedShadingTypesDrawTheirBuffers) {
    ModelSlot& m = quadModel();
    m.shadingType = ShadingType::GroupBuffers;
    m.rebuild = 1;
    rebuildDeviceBuffers(*engine, 0);
    device.clearCalls();
    drawObjects(*engine);
    const CallRecord* d = device.last("DrawPrimitive");
    ASSERT_NE(d, nullptr);
    // Argument 2 of DrawPrimitive is the primitive count: the quad's two triangles.
    EXPECT_EQ(d->u(2), 2u);
    EXPECT_EQ(d->state->stream.buffer, st().modelRuntimes[0]->vertexBuffers[0]);
    EXPECT_EQ(d->state->fvf, 0x152u);

    m.shadingType = ShadingType::Welded;
    m.rebuild = 1;
    rebuildDeviceBuffers(*engine, 0);
    device.clearCalls();
    drawObjects(*engine);
    const CallRecord* di = device.last("DrawIndexedPrimitive");
    ASSERT_NE(di, nullptr);
    // Welding shares corners, so the quad needs 4 vertices where expanded triangles need 6; the
    // index buffer still describes 2 triangles.
    EXPECT_EQ(di->u(3), 4u);  // the welded set's vertex count
    EXPECT_EQ(di->u(5), 2u);
    EXPECT_EQ(di->state->indices, st().modelRuntimes[0]->indexBuffers[0]);
    EXPECT_EQ(device.count("DrawPrimitiveUP"), 0u);
}

TEST_F(ModelDrawingTest, HostileFacesAndShortArraysDrawWithoutReadingOutside) {
    // Corner indices past every pool, negative ones, corner counts of 0 and 9, groups past the table, and
    // skinned arrays shorter than the pools: everything is drawn or skipped inside the arrays.
    for (ShadingType type : {ShadingType::Expanded, ShadingType::GroupBuffers, ShadingType::Welded,
                             ShadingType::BonePairs}) {
        SCOPED_TRACE(storedValue(type));
        ModelSlot& m = quadModel();
        m.groups[0].mirror = 1;
        m.groups[0].doubleSided = 1;
        m.vertexColours = 1;
        m.animated = 1;
        m.skinnedPositions.resize(2);
        m.smoothNormals.clear();
        Face& bad = addFace(m, {0, 1, 2, 3});
        // The entry is overwritten before the next addFace adds to the same face list, while the
        // reference is still fresh.
        bad.corners[1] = Corner{1 << 30, -7, 99, -1};
        // The count is raised after the face is made, so it claims nine corners where three were
        // given.
        addFace(m, {0, 1, 2}).cornerCount = 9;
        addFace(m, {0}).cornerCount = 0;
        addFace(m, {0, 1, 2}, 500);
        addFace(m, {-3, 77});
        m.shadingType = type;
        m.rebuild = 1;
        rebuildDeviceBuffers(*engine, 0);
        // These counts change only after the buffers are built, so drawing and skinning meet a
        // mismatch that the build did not see.
        m.positionCount = 1000;  // counts past their pools
        m.normalCount = -4;
        m.weights.resize(1);
        drawModel();
        // One draw runs before skinning, on the shortened arrays as they stand, and one after it,
        // when skinning has run with a single weight entry.
        skinModels(*engine);
        drawModel();
        EXPECT_EQ(device.state().renderState(RenderState::FillMode), gfx::FillSolid);
    }
}

// Lines do not go into the device buffers: the quad is one buffered draw, and the two-corner face
// still travels as vertex data in the same frame.
TEST_F(ModelDrawingTest, BufferedTypesStillDrawTheirLines) {
    ModelSlot& m = quadModel();
    addFace(m, {0, 2});
    for (ShadingType type : {ShadingType::GroupBuffers, ShadingType::Welded}) {
        SCOPED_TRACE(storedValue(type));
        m.shadingType = type;
        m.rebuild = 1;
        rebuildDeviceBuffers(*engine, 0);
        const auto draws = drawModel();
        ASSERT_EQ(draws.size(), 1u);
        EXPECT_EQ(draws[0]->u(0), static_cast<std::uint32_t>(gfx::PrimitiveType::LineList));
        EXPECT_EQ(device.count(type == ShadingType::GroupBuffers ? "DrawPrimitive" : "DrawIndexedPrimitive"), 1u);
    }
}

TEST_F(ModelDrawingTest, Type3DrawsOnlyItsMixedFacesOnTheProcessor) {
    ModelSlot& m = makeModel(0, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {5, 0, 0}, {6, 0, 0}, {6, 1, 0}});
    m.boneCount = 3;
    // Vertex 1 belongs to bone 2 and its neighbours to bone 0, so face 0 spans two bone pairs and
    // must be sent as vertices. Face 1 has one pair throughout and does not appear among these
    // draws.
    m.weights[1] = VertexWeight{2, 0, 1.0f, 0};  // face 0 mixes (0, 0) and (2, 0)
    addFace(m, {0, 1, 2});
    addFace(m, {3, 4, 5});
    makeObject(0);
    m.shadingType = ShadingType::BonePairs;
    m.rebuild = 1;
    rebuildDeviceBuffers(*engine, 0);
    const auto draws = drawModel();
    ASSERT_EQ(draws.size(), 1u);
    // Face 0 starts at x 0 and face 1 at x 5, so the first vertex tells which face was sent.
    EXPECT_EQ(verticesOf(*draws[0])[0].x, 0.0f);
    EXPECT_EQ(draws[0]->u(1), 1u);
}

}  // namespace
}  // namespace qv
