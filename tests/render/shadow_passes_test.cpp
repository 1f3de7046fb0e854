// The passes after the object pass on the recording device: blob squares, flattened copies, stencil
// volumes with their darkening quad, and the simple pass's black shell.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "anim/device_buffers.h"
#include "base/math/d3dx_math.h"
#include "base/gfx/memory_resources.h"
#include "platform/gfx/png_file.h"
#include "render/model_drawing.h"
#include "render/render_frame.h"
#include "render/shadow_passes.h"
#include "render/simple_pass.h"
#include "render/vertex_formats.h"
#include "tests/render/render_fixture.h"

namespace qv {
namespace {

using gfx::CallRecord;
using gfx::RenderState;
using testing::RenderFixture;

// For draws that use the 40-byte model vertex: blob squares, flattened copies and the simple pass.
// The bytes are copied out, and the vector's size tells how many vertices were sent.
std::vector<ModelVertex> verticesOf(const CallRecord& draw) {
    std::vector<ModelVertex> v(draw.data.size() / sizeof(ModelVertex));
    std::memcpy(v.data(), draw.data.data(), v.size() * sizeof(ModelVertex));
    return v;
}

// For volume draws, whose vertices are bare positions with a stride of 12 bytes. Reading them as
// model vertices would give a wrong count and mixed-up fields.
std::vector<Vec3> positionsOf(const CallRecord& draw) {
    std::vector<Vec3> v(draw.data.size() / sizeof(Vec3));
    std::memcpy(v.data(), draw.data.data(), v.size() * sizeof(Vec3));
    return v;
}

// Uses an absolute tolerance, which suits the volume corners: many of their expected coordinates
// are exactly 0, where a relative comparison would accept almost no rounding error.
void expectNear(const Vec3& got, float x, float y, float z, const char* what) {
    EXPECT_NEAR(got.x, x, 1e-5f) << what;
    EXPECT_NEAR(got.y, y, 1e-5f) << what;
    EXPECT_NEAR(got.z, z, 1e-5f) << what;
}

void expectMatrix(const Matrix& got, const Matrix& want) {
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(got.m[i], want.m[i]) << i;
}

// Models for the shadow tests, each paired with an object of the same index. The helpers return
// the model slot so that a test can set its draw style and then move the object through its
// transform.
struct ShadowPassesTest : RenderFixture {
    // A unit quad in the x-z plane (normals +y), in model slot `slot`, drawn by object `slot`.
    ModelSlot& floorQuad(int slot) {
        // makeModel gives every vertex a +z normal and copies the normals into smoothNormals, so
        // after the normals are turned to +y the copy has to be made again.
        ModelSlot& m = makeModel(slot, {{0, 0, 0}, {0, 0, 1}, {1, 0, 1}, {1, 0, 0}});
        for (Vec3& n : m.normals) n = Vec3{0, 1, 0};
        m.smoothNormals = m.normals;
        addFace(m, {0, 1, 2, 3});
        makeObject(slot);
        return m;
    }
    // One triangle facing -z (its (b - a) x (c - b) is +z) in slot `slot`, drawn by object `slot`.
    ModelSlot& triangle(int slot) {
        // With a, b, c as listed, (1, 0, 0) x (-1, 1, 0) is (0, 0, 1), which agrees with the +z
        // normal that addFace stores. The tests on lit and unlit faces depend on this direction.
        ModelSlot& m = makeModel(slot, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
        addFace(m, {0, 1, 2});
        makeObject(slot);
        return m;
    }
    // Both settings are needed: with the stencil off or a shader level of 0 the volume pass draws
    // nothing, not even the darkening quad.
    void enableVolumes() {
        st().useStencil = true;
        st().shaderLevel = 5;
    }
};

// Each object gets a square of half width shadowSize x 5 in its own space, sent as two separate
// triangles. Its height is index x 0.001 - 0.01, so object 4 lies at -0.006 and object 5 at
// -0.005; the step keeps overlapping squares of objects at equal height out of the same plane.
// Both draw styles must give the same result.
TEST_F(ShadowPassesTest, BlobSquaresLieUnderEachObjectLiftedByItsIndex) {
    for (DrawStyle style : {DrawStyle::BlobShadow, DrawStyle::BlobShadowToo}) {
        SCOPED_TRACE(storedValue(style));
        for (int slot : {4, 5}) {
            ModelSlot& m = triangle(slot);
            m.drawStyle = style;
            m.shadowSize = 2.0f;
        }
        // Object 4 keeps the identity matrix, so the two objects can be told apart by the world
        // matrix in force at their draws.
        st().objectTransforms[5]->world = gfx::MatrixTranslation(3, 0, 0);
        // Lighting is switched on beforehand so that the test can see it off during the draws and
        // back on afterwards.
        device.SetRenderState(RenderState::Lighting, 1);
        device.clearCalls();
        drawBlobShadows(*engine);
        const auto draws = device.named("DrawPrimitiveUP");
        // The draws come in object order: 0 and 1 belong to object 4, 2 and 3 to object 5. The
        // checks below rely on this when they use k < 2.
        ASSERT_EQ(draws.size(), 4u);  // two triangles per object
        const float s = 10.0f;        // size x 5
        for (int k = 0; k < 4; ++k) {
            const CallRecord& d = *draws[k];
            EXPECT_EQ(d.u(0), static_cast<std::uint32_t>(gfx::PrimitiveType::TriangleList));
            EXPECT_EQ(d.u(1), 1u);
            EXPECT_EQ(d.u(2), 40u);
            EXPECT_EQ(d.state->fvf, kModelVertexFvf);
            EXPECT_EQ(d.state->renderState(RenderState::Lighting), 0u);
            expectMatrix(d.state->transform(gfx::TransformState::World),
                         k < 2 ? Matrix::identity() : gfx::MatrixTranslation(3, 0, 0));
            const auto v = verticesOf(d);
            ASSERT_EQ(v.size(), 3u);
            const float y = (k < 2 ? 4 : 5) * 0.001f - 0.01f;
            // Squares (-s, y, s), (s, y, s), (s, y, -s), (-s, y, -s) as (1, 2, 3) and (1, 3, 4).
            const float corners[4][4] = {{-s, s, 0, 0}, {s, s, 1, 0}, {s, -s, 1, 1}, {-s, -s, 0, 1}};
            const int order[2][3] = {{0, 1, 2}, {0, 2, 3}};
            for (int c = 0; c < 3; ++c) {
                // The parity of k selects the triangle and c its corner. Draw 3, for example, is
                // the second triangle of object 5 and uses corners 0, 2 and 3.
                const float* want = corners[order[k % 2][c]];
                EXPECT_FLOAT_EQ(v[c].x, want[0]);
                EXPECT_FLOAT_EQ(v[c].y, y);
                EXPECT_FLOAT_EQ(v[c].z, want[1]);
                EXPECT_EQ(v[c].u, want[2]);
                EXPECT_EQ(v[c].v, want[3]);
                EXPECT_EQ(v[c].ny, 1.0f);
                EXPECT_EQ(v[c].diffuse, 0xFFFFFFFFu);
                EXPECT_EQ(v[c].specular, 0u);
            }
        }
        EXPECT_FLOAT_EQ(verticesOf(*draws[2])[0].y - verticesOf(*draws[0])[0].y, 0.001f);
        // No shadow2d.png in this data folder: the squares are untextured, and lighting is as it was.
        EXPECT_EQ(draws[0]->state->textures[0], nullptr);
        EXPECT_EQ(device.GetRenderState(RenderState::Lighting), 1u);
    }
}

// Black in the picture is the transparent colour: an opaque black texel must become 0x00000000,
// while other texels keep their colour and alpha. The picture is written and the data folder set
// before the first draw, because the pass loads the file from there.
TEST_F(ShadowPassesTest, TheBlobTextureIsTheSystemFoldersPictureColourKeyed) {
    const std::filesystem::path data = std::filesystem::path(std::getenv("QV_TEST_TMP") ? std::getenv("QV_TEST_TMP") : "/tmp") /
                                       "blob_shadow_data";
    std::filesystem::create_directories(data / "System");
    // Opaque black around a grey middle: the black is keyed out.
    std::vector<std::uint8_t> rgba(4 * 4 * 4, 0);
    for (int i = 0; i < 16; ++i) rgba[i * 4 + 3] = 255;
    // These indices are the middle 2 x 2 block of the 4 x 4 picture. Grey 40 is 0x28 and alpha 128
    // is 0x80, which gives the texel 0x80282828 checked below.
    for (int i : {5, 6, 9, 10}) rgba[i * 4] = rgba[i * 4 + 1] = rgba[i * 4 + 2] = 40, rgba[i * 4 + 3] = 128;
    ASSERT_TRUE(gfx::writePng((data / "System" / "shadow2d.png").string(), 4, 4, rgba));
    st().dataFolder = data.string();
    triangle(0).drawStyle = DrawStyle::BlobShadow;
    drawBlobShadows(*engine);
    // The second call covers a frame in which the texture is already loaded; the draw must still
    // bind the texture held in the pass state.
    drawBlobShadows(*engine);
    gfx::Texture* blob = shadowPassState(*engine).blobTexture;
    ASSERT_NE(blob, nullptr);
    EXPECT_EQ(device.last("DrawPrimitiveUP")->state->textures[0], blob);
    gfx::LockedRect rect;
    ASSERT_TRUE(blob->LockRect(0, rect));
    const auto* texel = static_cast<const std::uint32_t*>(rect.bits);
    EXPECT_EQ(texel[0], 0x00000000u);  // keyed
    // The pitch counts bytes, so dividing by 4 gives texels per row. This is row 1, column 1, the
    // first of the grey texels.
    EXPECT_EQ(texel[rect.pitch / 4 + 1], 0x80282828u);
    blob->UnlockRect(0);
}

// The flattening happens in the model's own space: every vertex keeps its x and z and takes
// shadowHeightOffset as its y, and the object's world matrix then goes to the device unchanged.
// For a tilted object the shadow therefore tilts with it and does not lie on a level floor.
TEST_F(ShadowPassesTest, FlattenedCopiesLieOnTheObjectsOwnPlaneBlackAndUnlit) {
    std::vector<std::vector<ModelVertex>> results;
    for (DrawStyle style : {DrawStyle::FlatShadow, DrawStyle::FlatShadowToo}) {
        SCOPED_TRACE(storedValue(style));
        ModelSlot& m = makeModel(2, {{0, 0, 0}, {1, 2, 0}, {0, 2, 1}, {3, 5, 3}});
        addFace(m, {0, 1, 2});
        addFace(m, {0, 1, 2, 3}, 1);  // another group's quad: all groups go into one array
        m.groupCount = 2;
        m.drawStyle = style;
        m.shadowHeightOffset = -0.25f;
        m.shadowDirection = Vec3{1, 0, 0};  // set elsewhere; the pass lets the shadow fall straight down
        makeObject(2);
        // A rotation as well as a shift is used, since with a plain translation a shadow flattened
        // in world space would also look level.
        const Matrix tilted = gfx::MatrixMultiply(gfx::MatrixRotationZ(0.4f), gfx::MatrixTranslation(0, 1, 0));
        st().objectTransforms[2]->world = tilted;
        device.SetTexture(0, nullptr);
        device.clearCalls();
        drawFlattenedShadows(*engine);
        const auto draws = device.named("DrawPrimitiveUP");
        ASSERT_EQ(draws.size(), 1u);
        const CallRecord& d = *draws[0];
        // The triangle gives one and the quad two triangles, all in a single draw.
        EXPECT_EQ(d.u(1), 3u);
        EXPECT_EQ(d.state->renderState(RenderState::Lighting), 0u);
        EXPECT_EQ(d.state->renderState(RenderState::FillMode), gfx::FillSolid);
        EXPECT_EQ(d.state->textures[0], nullptr);
        expectMatrix(d.state->transform(gfx::TransformState::World), tilted);
        // The pass writes (0, 1, 0) into the model's own field, so a direction stored there
        // earlier does not survive the pass. Code that needs the old value has to keep it
        // elsewhere.
        EXPECT_EQ(m.shadowDirection.x, 0.0f);
        EXPECT_EQ(m.shadowDirection.y, 1.0f);
        const auto v = verticesOf(d);
        ASSERT_EQ(v.size(), 9u);
        // The first three are the triangle; the other six are the quad split as a fan from its
        // corner 0.
        const int corners[9] = {0, 1, 2, 0, 1, 2, 0, 2, 3};
        for (int k = 0; k < 9; ++k) {
            const Vec3& p = m.positions[corners[k]];
            EXPECT_FLOAT_EQ(v[k].x, p.x);
            EXPECT_FLOAT_EQ(v[k].y, -0.25f);
            EXPECT_FLOAT_EQ(v[k].z, p.z);
            EXPECT_EQ(v[k].ny, -1.0f);
            EXPECT_EQ(v[k].diffuse, 0xFF000000u);
            EXPECT_EQ(v[k].specular, 0u);
            EXPECT_EQ(v[k].u, p.x);  // the fixture's UVs are (x, y)
        }
        results.push_back(v);
    }
    ASSERT_EQ(results.size(), 2u);
    // The two styles are compared byte for byte, which also covers the fields not checked one by
    // one above.
    EXPECT_EQ(std::memcmp(results[0].data(), results[1].data(), results[0].size() * sizeof(ModelVertex)), 0);
}

// For an animated model the shadow must follow the current pose. Only the skinned positions are
// moved, by 7, so vertex 1 at x = 8 shows they were used; the rest pose would give 1.
TEST_F(ShadowPassesTest, FlattenedCopiesFollowTheSkinnedPositionsOfAnAnimatedModel) {
    ModelSlot& m = triangle(0);
    m.drawStyle = DrawStyle::FlatShadow;
    m.animated = 1;
    for (Vec3& p : m.skinnedPositions) p.x += 7;
    drawFlattenedShadows(*engine);
    const auto v = verticesOf(*device.last("DrawPrimitiveUP"));
    ASSERT_EQ(v.size(), 3u);
    EXPECT_FLOAT_EQ(v[1].x, 8.0f);
}

// The projection divides by the direction's y. It must report failure when y is 0 or -0, when a
// component is NaN, and when the quotient does not fit a float, as with 1e30 / 1e-30. No engine is
// needed, so this is a plain test.
TEST(FlattenedShadowMatrix, ADirectionAlongThePlaneHasNoProjection) {
    Matrix m;
    EXPECT_FALSE(flattenedShadowMatrix(Vec3{1, 0, 0}, m));
    EXPECT_FALSE(flattenedShadowMatrix(Vec3{1, -0.0f, 1}, m));
    EXPECT_FALSE(flattenedShadowMatrix(Vec3{NAN, 1, 0}, m));
    EXPECT_FALSE(flattenedShadowMatrix(Vec3{1e30f, 1e-30f, 0}, m));  // a ratio past the floats
    ASSERT_TRUE(flattenedShadowMatrix(Vec3{1, -1, 0.5f}, m));
    // (x, z) of a point moved along the direction onto y = 0.
    const Vec3 p{2, 3, 4};
    // To bring y from 3 to 0 along (1, -1, 0.5) the point moves 3 steps: x = 2 + 3 = 5 and z = 4 +
    // 1.5 = 5.5. The sums multiply a row vector by the matrix, so the translation is in elements
    // 12 to 14.
    EXPECT_FLOAT_EQ(p.x * m.m[0] + p.y * m.m[4] + p.z * m.m[8] + m.m[12], 5.0f);
    EXPECT_FLOAT_EQ(p.x * m.m[2] + p.y * m.m[6] + p.z * m.m[10] + m.m[14], 5.5f);
}

// The stencil states in force at a volume draw, pass 1 (counting up) or 2 (down).
void expectCountingState(const gfx::DeviceState& s, bool second) {
    // Depth writes are off so that a volume does not change the scene's depth, against which the
    // second pass and other volumes are still tested.
    EXPECT_EQ(s.renderState(RenderState::ZWriteEnable), 0u);
    EXPECT_EQ(s.renderState(RenderState::StencilEnable), 1u);
    EXPECT_EQ(s.renderState(RenderState::ShadeMode), gfx::ShadeFlat);
    EXPECT_EQ(s.renderState(RenderState::StencilFunc), gfx::CmpAlways);
    // A volume side hidden behind the scene fails the depth test and leaves the count alone; only
    // sides in front of the visible surface are counted.
    EXPECT_EQ(s.renderState(RenderState::StencilZFail), gfx::StencilKeep);
    EXPECT_EQ(s.renderState(RenderState::StencilFail), gfx::StencilKeep);
    EXPECT_EQ(s.renderState(RenderState::StencilRef), 1u);
    EXPECT_EQ(s.renderState(RenderState::StencilMask), 0xFFFFFFFFu);
    EXPECT_EQ(s.renderState(RenderState::StencilWriteMask), 0xFFFFFFFFu);
    // The two passes draw the same triangles with opposite culling. A pixel with one side in front
    // of its surface and the other behind it gets +1 and stays at 1, so it is in shadow; with both
    // in front it gets +1 - 1 = 0.
    EXPECT_EQ(s.renderState(RenderState::StencilPass), second ? gfx::StencilDecr : gfx::StencilIncr);
    EXPECT_EQ(s.renderState(RenderState::CullMode), second ? gfx::CullCW : gfx::CullCCW);
    EXPECT_EQ(s.renderState(RenderState::AlphaBlendEnable), 1u);
    // Zero times the source plus one times the target leaves the picture unchanged, so the volumes
    // reach the stencil without being seen.
    EXPECT_EQ(s.renderState(RenderState::SrcBlend), gfx::BlendZero);
    EXPECT_EQ(s.renderState(RenderState::DestBlend), gfx::BlendOne);
    EXPECT_EQ(s.fvf, static_cast<std::uint32_t>(gfx::FvfXyz));
}

// Each edge of a lit triangle becomes a side wall of two triangles, pulled away from the light by
// ten times the light vector. Three edges give 18 positions, or 6 triangles. The same array is
// drawn twice, and after that one quad darkens the pixels whose count is not zero.
TEST_F(ShadowPassesTest, ALitTriangleGivesSixPositionsPerEdgeCountedUpThenDownThenTheScreenIsDarkened) {
    enableVolumes();
    ModelSlot& m = triangle(3);
    m.drawStyle = DrawStyle::ShadowVolume;
    const Matrix world = gfx::MatrixTranslation(10, 0, 0);
    // The light is brought into the model's space before the faces are tested. Moving the model
    // and the light by the same 10 along x must leave the positions as if neither had moved, with
    // the shift appearing only in the world matrix.
    st().objectTransforms[3]->world = world;
    st().lightPosition = Vec3{10, 0, 5};  // (0, 0, 5) in the model's space: in front of its lit side
    device.clearCalls();
    drawShadowVolumes(*engine);
    const auto volumes = device.named("DrawPrimitiveUP");
    ASSERT_EQ(volumes.size(), 2u);
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        const CallRecord& d = *volumes[pass];
        EXPECT_EQ(d.u(1), 6u);
        EXPECT_EQ(d.u(2), 12u);
        expectCountingState(*d.state, pass == 1);
        expectMatrix(d.state->transform(gfx::TransformState::World), world);
        const auto p = positionsOf(d);
        ASSERT_EQ(p.size(), 18u);
        const Vec3 c[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
        for (int e = 0; e < 3; ++e) {
            const Vec3& a = c[e];
            // The last edge wraps round to corner 0, so the walls go all the way round the
            // triangle.
            const Vec3& b = c[(e + 1) % 3];
            // p, q, p - 10L, q, q - 10L, p - 10L with L = (0, 0, 5)
            expectNear(p[e * 6 + 0], a.x, a.y, a.z, "p");
            expectNear(p[e * 6 + 1], b.x, b.y, b.z, "q");
            // The light acts as one direction for the whole model, not as a point seen from each
            // corner: every corner moves by -10 x (0, 0, 5), so only z changes, by -50.
            expectNear(p[e * 6 + 2], a.x, a.y, a.z - 50, "p - 10L");
            expectNear(p[e * 6 + 3], b.x, b.y, b.z, "q");
            expectNear(p[e * 6 + 4], b.x, b.y, b.z - 50, "q - 10L");
            expectNear(p[e * 6 + 5], a.x, a.y, a.z - 50, "p - 10L");
        }
    }
    // The quad is the pass's one draw from a vertex buffer and so is recorded as DrawPrimitive,
    // apart from the DrawPrimitiveUP calls of the volumes.
    const CallRecord* quad = device.last("DrawPrimitive");
    ASSERT_NE(quad, nullptr);
    EXPECT_EQ(quad->u(0), static_cast<std::uint32_t>(gfx::PrimitiveType::TriangleStrip));
    EXPECT_EQ(quad->u(1), 0u);
    EXPECT_EQ(quad->u(2), 2u);
    const gfx::DeviceState& s = *quad->state;
    // The depth test is off, so the stencil alone decides which pixels the quad darkens.
    EXPECT_EQ(s.renderState(RenderState::ZEnable), 0u);
    EXPECT_EQ(s.renderState(RenderState::StencilEnable), 1u);
    EXPECT_EQ(s.renderState(RenderState::FogEnable), 0u);
    // The comparison puts the reference first: 1 <= count passes wherever at least one volume side
    // is left over, and a count of 0 is left bright.
    EXPECT_EQ(s.renderState(RenderState::StencilFunc), gfx::CmpLessEqual);
    EXPECT_EQ(s.renderState(RenderState::StencilRef), 1u);
    EXPECT_EQ(s.renderState(RenderState::StencilPass), gfx::StencilKeep);
    EXPECT_EQ(s.renderState(RenderState::SrcBlend), gfx::BlendSrcAlpha);
    EXPECT_EQ(s.renderState(RenderState::DestBlend), gfx::BlendInvSrcAlpha);
    // These states were changed for counting and must be back before the quad is drawn; with the
    // culling left from the second pass the strip would be facing the wrong way.
    EXPECT_EQ(s.renderState(RenderState::ZWriteEnable), 1u);
    EXPECT_EQ(s.renderState(RenderState::CullMode), gfx::CullCCW);
    EXPECT_EQ(s.stageState(0, gfx::TextureStageState::ColorOp), gfx::TopModulate);
    EXPECT_EQ(s.stageState(0, gfx::TextureStageState::AlphaArg2), gfx::TaDiffuse);
    // The corners are already in screen coordinates, so no matrix applies. Four floats and one
    // colour make the stride of 20 bytes.
    EXPECT_EQ(s.fvf, static_cast<std::uint32_t>(gfx::FvfXyzrhw | gfx::FvfDiffuse));
    EXPECT_EQ(s.stream.stride, 20u);
    EXPECT_EQ(s.textures[0], nullptr);
    // The quad covers the screen in the darkening colour.
    auto* buffer = dynamic_cast<gfx::MemVertexBuffer*>(s.stream.buffer);
    ASSERT_NE(buffer, nullptr);
    ASSERT_EQ(buffer->size(), 80u);
    // Strip order: bottom left, top left, bottom right, top right. In a different order the two
    // triangles would not cover the screen.
    const float corners[4][2] = {{0, 480}, {0, 0}, {640, 480}, {640, 0}};
    for (int k = 0; k < 4; ++k) {
        float xyzw[4];
        std::uint32_t colour;
        std::memcpy(xyzw, buffer->data() + k * 20, 16);
        std::memcpy(&colour, buffer->data() + k * 20 + 16, 4);
        EXPECT_EQ(xyzw[0], corners[k][0]);
        EXPECT_EQ(xyzw[1], corners[k][1]);
        EXPECT_EQ(xyzw[2], 0.0f);
        EXPECT_EQ(xyzw[3], 1.0f);
        EXPECT_EQ(colour, kShadowColour);
    }
    // Alpha 0x33 is 51 of 255, so a shadowed pixel keeps 80 percent of its brightness. It is
    // darkened once, however many volumes cover it.
    EXPECT_EQ(kShadowColour, 0x33000000u);
    // Afterwards depth and stencil are as the other passes expect.
    EXPECT_EQ(device.GetRenderState(RenderState::ZEnable), gfx::ZbTrue);
    EXPECT_EQ(device.GetRenderState(RenderState::StencilEnable), 0u);
}

// The volumes carry no texture coordinates and the quad only a colour, and the quad's colour stage
// modulates with the texture. A texture left bound by an earlier pass would tint the shadow, so
// the pass has to unbind it itself.
TEST_F(ShadowPassesTest, NoTextureLeftBoundReachesTheVolumesOrTheDarkeningQuad) {
    enableVolumes();
    st().lightPosition = Vec3{0, 0, 5};
    triangle(0).drawStyle = DrawStyle::ShadowVolume;
    gfx::Texture* left = device.CreateTexture(4, 4, 1, gfx::Format::A8R8G8B8, false);
    device.SetTexture(0, left);  // as a blob square or the last group of the object pass leaves it
    device.clearCalls();
    drawShadowVolumes(*engine);
    const auto volumes = device.named("DrawPrimitiveUP");
    ASSERT_EQ(volumes.size(), 2u);
    for (const CallRecord* d : volumes) EXPECT_EQ(d->state->textures[0], nullptr);
    EXPECT_EQ(device.last("DrawPrimitive")->state->textures[0], nullptr);
    // Gives back the reference the test got from CreateTexture, after the last check that concerns
    // the texture.
    left->Release();
}

// A face is lit when its normal times the light vector is not negative. For the normal (0, 0, 1)
// the three lights give 5, -5 and 0, so the first and last cast 18 vertices and the second none.
// buildShadowVolumes returns the total number of vertices.
TEST_F(ShadowPassesTest, OnlyTrianglesFacingTheLightCastVolumes) {
    enableVolumes();
    triangle(0).drawStyle = DrawStyle::ShadowVolume;
    struct Case {
        Vec3 light;
        std::size_t vertices;
    };
    const Case cases[] = {{{0, 0, 5}, 18}, {{0, 0, -5}, 0}, {{3, 4, 0}, 18}};  // the last: edge-on counts as lit
    for (const Case& c : cases) {
        st().lightPosition = c.light;
        EXPECT_EQ(buildShadowVolumes(*engine), static_cast<long>(c.vertices));
    }
}

// The first case is the working one and each of the others switches off a single condition, so a
// failure points at that condition.
TEST_F(ShadowPassesTest, VolumesNeedTheStencilSettingADeviceWithShadersAndAShownObject) {
    triangle(0).drawStyle = DrawStyle::ShadowVolume;
    st().lightPosition = Vec3{0, 0, 5};
    struct Case {
        bool stencil;
        int shaderLevel;
        bool shown;
        std::size_t volumeDraws;
    };
    const Case cases[] = {{true, 5, true, 2}, {false, 5, true, 0}, {true, 0, true, 0}, {true, 5, false, 0}};
    for (const Case& c : cases) {
        st().useStencil = c.stencil;
        st().shaderLevel = c.shaderLevel;
        st().objectSlots[0]->shown = c.shown ? 1 : 0;
        device.clearCalls();
        drawShadowVolumes(*engine);
        EXPECT_EQ(device.count("DrawPrimitiveUP"), c.volumeDraws);
        // The darkening quad depends on the two settings alone. With the object hidden there are
        // no volume draws, but the quad is still drawn over an empty count.
        EXPECT_EQ(device.count("DrawPrimitive"), c.stencil && c.shaderLevel > 0 ? 1u : 0u);
    }
}

// Animated models take their corners from one of two sources. Normally it is the model's skinned
// positions, moved inwards by 0.01 along the smooth normal; with welded shading it is the
// positions of the welded set, used without that shift.
TEST_F(ShadowPassesTest, AnimatedCornersSinkAlongTheirNormalsOrTakeTheWeldedSkinnedPositions) {
    enableVolumes();
    st().lightPosition = Vec3{0, 0, 5};
    ModelSlot& m = triangle(0);
    m.drawStyle = DrawStyle::ShadowVolume;
    m.animated = 1;
    for (Vec3& p : m.skinnedPositions) p.y += 2;
    drawShadowVolumes(*engine);
    auto p = positionsOf(*device.named("DrawPrimitiveUP")[0]);
    // Corner 1 is (1, 0, 0), skinned to (1, 2, 0), and sinks by 0.01 against the normal (0, 0, 1).
    expectNear(p[1], 1, 2, -0.01f, "skinned position - 0.01 x smooth normal");

    m.shadingType = ShadingType::Welded;
    ASSERT_TRUE(buildWeldedVertexSet(*engine, 0, true));
    // The set has to exist before it can be moved, so this follows the build. The shift is along x
    // while the model's own skinned positions moved along y, so the result (5, 0, 0) tells which
    // source was read.
    for (Vec3& q : st().modelRuntimes[0]->weldedSet->skinnedPositions) q.x += 4;
    device.clearCalls();
    drawShadowVolumes(*engine);
    p = positionsOf(*device.named("DrawPrimitiveUP")[0]);
    expectNear(p[1], 5, 0, 0, "the welded vertex's skinned position");
}

// The limit counts gathered corners, three per lit face, over all objects together and not per
// object. The later object is cut short when the earlier one has used most of it.
TEST_F(ShadowPassesTest, GatheringStopsAtTheFramesVertexLimitOverAllObjects) {
    enableVolumes();
    st().lightPosition = Vec3{0, 0, 5};
    for (int slot : {0, 1}) {
        ModelSlot& m = triangle(slot);
        m.drawStyle = DrawStyle::ShadowVolume;
        // Starts at 1 because triangle() has already added the first face, so each model has
        // 15000.
        for (int f = 1; f < 15000; ++f) addFace(m, {0, 1, 2});
    }
    // Faces are gathered while the vertices gathered so far plus 6 stay below the limit.
    long gathered = 0, faces = 0;
    while (gathered + 6 < kVolumeGatherLimit) gathered += 3, ++faces;
    // All faces are lit, so each gathered face turns into 18 volume vertices.
    EXPECT_EQ(buildShadowVolumes(*engine), faces * 18);
    const ShadowPassState& s = shadowPassState(*engine);
    // Object 0 is served in full with 270000 vertices, and object 1 gets whatever faces the limit
    // still allows.
    EXPECT_EQ(s.volumeCounts[0], 15000 * 18);
    EXPECT_EQ(s.volumeCounts[1], (faces - 15000) * 18);
}

// The arrays grow when needed and are not given back, so a steady scene needs no new memory per
// frame. For that reason the array's size is not the number of vertices in use; volumeCounts holds
// that, here 500 x 18 = 9000.
TEST_F(ShadowPassesTest, TheVolumeArraysKeepTheirRoomFromFrameToFrame) {
    enableVolumes();
    st().lightPosition = Vec3{0, 0, 5};
    ModelSlot& m = triangle(0);
    m.drawStyle = DrawStyle::ShadowVolume;
    for (int f = 1; f < 500; ++f) addFace(m, {0, 1, 2});
    drawShadowVolumes(*engine);
    const ShadowPassState& s = shadowPassState(*engine);
    const Vec3* room = s.volumes[0].data();
    const std::size_t size = s.volumes[0].size();
    for (int frame = 0; frame < 3; ++frame) drawShadowVolumes(*engine);
    // An unchanged address shows that the array was not allocated again during the three further
    // frames.
    EXPECT_EQ(s.volumes[0].data(), room);
    EXPECT_EQ(s.volumes[0].size(), size);
    EXPECT_EQ(s.volumeCounts[0], 500 * 18);
}

// The quad's corners are screen pixels stored in a vertex buffer, so the buffer is kept while the
// size stays and replaced when it changes. No model is set up, since the quad is drawn even
// without volumes.
TEST_F(ShadowPassesTest, TheDarkeningQuadIsMadeAgainForANewScreenSize) {
    enableVolumes();
    drawShadowVolumes(*engine);
    const std::size_t made = device.count("CreateVertexBuffer");
    drawShadowVolumes(*engine);
    EXPECT_EQ(device.count("CreateVertexBuffer"), made);  // kept while the size stays
    st().screenWidth = 800, st().screenHeight = 600;
    device.clearCalls();
    drawShadowVolumes(*engine);
    EXPECT_EQ(device.count("CreateVertexBuffer"), 1u);
    auto* buffer = dynamic_cast<gfx::MemVertexBuffer*>(device.last("DrawPrimitive")->state->stream.buffer);
    ASSERT_NE(buffer, nullptr);
    float x3[2];
    // Skips two vertices of 20 bytes to reach the third, the bottom right corner, which holds the
    // full width and height.
    std::memcpy(x3, buffer->data() + 2 * 20, 8);
    EXPECT_EQ(x3[0], 800.0f);
    EXPECT_EQ(x3[1], 600.0f);
    // A device that refuses the quad skips the pass for the frame and tries again on the next.
    st().screenWidth = 1024;
    // The width was changed just before, so this frame has to make a new buffer and meets the
    // refusal. A size remembered as done despite the failure would stop the retry checked at the
    // end.
    device.failCreation(true);
    device.clearCalls();
    drawShadowVolumes(*engine);
    EXPECT_EQ(device.count("DrawPrimitive"), 0u);
    device.failCreation(false);
    drawShadowVolumes(*engine);
    EXPECT_EQ(device.count("DrawPrimitive"), 1u);
}

// The shell is the model drawn once more in black, larger and with its faces turned round. With
// back faces culled, the side towards the viewer drops out and the far side shows as a dark rim
// around the model.
TEST_F(ShadowPassesTest, TheSimplePassDrawsABlackShellReversedAndPushedOut) {
    ModelSlot& m = makeModel(1, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
    addFace(m, {0, 1, 2, 3});
    m.simplePass = 1;
    m.simplePassInflation = 2.0f;
    m.groups[0].doubleSided = 1;  // no extra triangles in this pass
    makeObject(1);
    const Matrix world = gfx::MatrixTranslation(0, 0, 4);
    st().objectTransforms[1]->world = world;
    device.SetRenderState(RenderState::Lighting, 1);
    // Wireframe is set beforehand so that the solid fill seen during the draw must come from the
    // pass.
    device.SetRenderState(RenderState::FillMode, gfx::FillWireframe);
    device.clearCalls();
    drawSimplePass(*engine);
    const auto draws = device.named("DrawPrimitiveUP");
    ASSERT_EQ(draws.size(), 1u);
    const CallRecord& d = *draws[0];
    EXPECT_EQ(d.u(1), 2u);
    EXPECT_EQ(d.state->renderState(RenderState::Lighting), 0u);
    EXPECT_EQ(d.state->renderState(RenderState::FillMode), gfx::FillSolid);
    expectMatrix(d.state->transform(gfx::TransformState::World), world);
    const auto v = verticesOf(d);
    ASSERT_EQ(v.size(), 6u);
    // The corner list is reversed to 3, 2, 1, 0 first and then split as a fan from 3. Reversing
    // the finished triangles instead would give 3, 2, 0, 2, 1, 0, which cuts the quad along the
    // other diagonal.
    const int corners[6] = {3, 2, 1, 3, 1, 0};  // the front fan reversed
    for (int k = 0; k < 6; ++k) {
        const Vec3& p = m.positions[corners[k]];
        EXPECT_FLOAT_EQ(v[k].x, p.x);
        EXPECT_FLOAT_EQ(v[k].y, p.y);
        EXPECT_FLOAT_EQ(v[k].z, p.z + 0.1f);  // inflation 2.0 x 0.05 along +z
        EXPECT_EQ(v[k].diffuse, 0xFF000000u);
        EXPECT_EQ(v[k].specular, 0u);
    }
    // Lighting and solid fill afterwards.
    EXPECT_EQ(device.GetRenderState(RenderState::Lighting), 1u);
    // Unlike lighting, the fill mode is not put back to its earlier value: it was wireframe before
    // the pass and is solid after it.
    EXPECT_EQ(device.GetRenderState(RenderState::FillMode), gfx::FillSolid);
}

// A mirrored group adds a copy with x negated in both position and normal. Negating x reverses the
// winding, so the copy takes its corners in the opposite order to the first half, and both halves
// face the same way relative to their surface.
TEST_F(ShadowPassesTest, TheSimplePassMirrorsLikeTheModelAndReadsSkinnedPositionsWhenAnimated) {
    ModelSlot& m = triangle(0);
    m.simplePass = 1;
    m.groups[0].mirror = 1;
    m.animated = 1;
    for (Vec3& p : m.skinnedPositions) p.x += 1;
    // A normal along x makes the push visible in the coordinate that the mirror negates: skinned x
    // = 2 becomes 2.05, and -2.05 in the copy. This shows that the push comes before the
    // mirroring.
    for (Vec3& n : m.smoothNormals) n = Vec3{1, 0, 0};
    drawSimplePass(*engine);
    const auto v = verticesOf(*device.last("DrawPrimitiveUP"));
    ASSERT_EQ(v.size(), 6u);
    // (2, 1, 0) reversed, each pushed 0.05 along +x; then the copy (0, 1, 2) with x negated.
    const float x[6] = {1.05f, 2.05f, 1.05f, -1.05f, -2.05f, -1.05f};
    const float y[6] = {1, 0, 0, 0, 0, 1};
    for (int k = 0; k < 6; ++k) {
        EXPECT_FLOAT_EQ(v[k].x, x[k]) << k;
        EXPECT_FLOAT_EQ(v[k].y, y[k]) << k;
        EXPECT_FLOAT_EQ(v[k].nx, k < 3 ? 1.0f : -1.0f) << k;
    }
}

// The pass pairs model i with the transform of object i and does not look at the object's
// modelIndex. A model whose index has no object is skipped, as there is no transform to draw it
// with.
TEST_F(ShadowPassesTest, TheSimplePassDrawsModelIAtObjectIAndSkipsAModelWithoutItsObject) {
    ModelSlot& m = triangle(2);
    m.simplePass = 1;
    st().objectSlots[2]->modelIndex = 7;  // object 2 shows another model: model 2 is still drawn there
    st().objectTransforms[2]->world = gfx::MatrixTranslation(5, 0, 0);
    ModelSlot& lone = makeModel(3, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    addFace(lone, {0, 1, 2});
    lone.simplePass = 1;  // no object 3
    m.groups[0].textureIndex = 0;
    device.clearCalls();
    drawSimplePass(*engine);
    const auto draws = device.named("DrawPrimitiveUP");
    ASSERT_EQ(draws.size(), 1u);
    expectMatrix(draws[0]->state->transform(gfx::TransformState::World), gfx::MatrixTranslation(5, 0, 0));
}

// Checks the order of the passes within a whole frame by their draws. Every model uses a different
// shadow style, so each pass contributes a known number of draws, and the triangle also takes part
// in the simple pass.
TEST_F(ShadowPassesTest, TheFrameRunsThePassesAfterTheObjectPassAndSaysNothingAboutThem) {
    ModelSlot& m = floorQuad(0);
    m.drawStyle = DrawStyle::BlobShadow;
    ModelSlot& f = floorQuad(1);
    f.drawStyle = DrawStyle::FlatShadowToo;
    ModelSlot& v = triangle(2);
    v.drawStyle = DrawStyle::ShadowVolume;
    v.simplePass = 1;
    enableVolumes();
    st().lightPosition = Vec3{0, 0, 5};
    // At fade 1 there is no fade overlay, which would otherwise add one more DrawPrimitiveUP to
    // the list.
    st().renderFade = 1.0f;
    renderFrame(*engine);
    // Object pass (3 draws), blob (2), flattened (1), volumes (2) and the quad, simple pass (1).
    std::vector<std::string> draws;
    // Both draw calls are collected in the order of recording, so the position of the darkening
    // quad between the volumes and the shell is checked too.
    for (const std::string& n : device.names())
        if (n == "DrawPrimitiveUP" || n == "DrawPrimitive") draws.push_back(n);
    const std::vector<std::string> want = {"DrawPrimitiveUP", "DrawPrimitiveUP", "DrawPrimitiveUP", "DrawPrimitiveUP",
                                           "DrawPrimitiveUP", "DrawPrimitiveUP", "DrawPrimitiveUP", "DrawPrimitiveUP",
                                           "DrawPrimitive",   "DrawPrimitiveUP"};
    EXPECT_EQ(draws, want);
    const auto up = device.named("DrawPrimitiveUP");
    // This list leaves out the darkening quad, so the shell is at index 8 here although it is the
    // tenth draw of the frame.
    ASSERT_EQ(up.size(), 9u);
    // The stride tells the passes apart: 40 bytes for model vertices, 12 for the bare positions of
    // the volumes.
    EXPECT_EQ(up[3]->u(2), 40u);  // the blob squares
    EXPECT_EQ(up[5]->u(2), 40u);  // the flattened copy
    EXPECT_EQ(up[6]->u(2), 12u);  // the volumes
    EXPECT_EQ(up[8]->state->renderState(RenderState::Lighting), 0u);  // the shell
    // None of the passes may report anything to the user in a frame that draws normally.
    EXPECT_TRUE(notices.lines.empty());
}

}  // namespace
}  // namespace qv
