// What a model asks for and the renderer does not draw says so once, instead of vanishing without a
// word; the named shading types draw and say nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "anim/device_buffers.h"
#include "anim/skinning.h"
#include "base/math/d3dx_math.h"
#include "render/model_drawing.h"
#include "render/render_frame.h"
#include "render/vertex_formats.h"
#include "tests/render/render_fixture.h"

namespace qv {
namespace {

using gfx::CallRecord;
using gfx::RenderState;
using testing::RenderFixture;

struct UnbuiltPathsTest : RenderFixture {
    // A unit quad in model slot 0 drawn by object 0, animated, whose skinned copy sits at z = 9.
    ModelSlot& quadModel() {
        ModelSlot& m = makeModel(0, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
        addFace(m, {0, 1, 2, 3});
        for (Vec3& p : m.skinnedPositions) p.z = 9;
        makeObject(0);
        return m;
    }
    std::vector<const CallRecord*> drawTwice() {
        drawObjects(*engine);
        device.clearCalls();
        drawObjects(*engine);
        return device.named("DrawPrimitiveUP");
    }
    long noticesContaining(const std::string& text) const {
        long n = 0;
        for (const std::string& line : notices.lines) n += line.find(text) != std::string::npos;
        return n;
    }
};

TEST_F(UnbuiltPathsTest, AShadingTypeThatNamesNoDrawingDrawsNothingAndSaysSoOncePerModelAndType) {
    ModelSlot& m = quadModel();
    addFace(m, {0});     // a point
    addFace(m, {1, 2});  // and a line, which the named types draw
    m.shadingType = fromStored<ShadingType>(12);
    const auto nothing = [this] {
        for (const char* draw : {"DrawPrimitiveUP", "DrawPrimitive", "DrawIndexedPrimitive"})
            EXPECT_TRUE(device.named(draw).empty()) << draw;
    };
    drawTwice();
    nothing();
    EXPECT_EQ(noticesContaining("model 0: shading type 12 names no drawing"), 1);

    m.shadingType = fromStored<ShadingType>(-3);  // another type: its own line
    drawTwice();
    nothing();
    m.shadingType = fromStored<ShadingType>(12);  // told already
    drawTwice();
    EXPECT_EQ(noticesContaining("model 0: shading type -3 names no drawing"), 1);
    EXPECT_EQ(notices.lines.size(), 2u);

    ModelSlot& other = makeModel(1, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}});  // another model: its own line
    addFace(other, {0, 1, 2});
    other.shadingType = fromStored<ShadingType>(12);
    makeObject(1);
    drawTwice();
    EXPECT_EQ(noticesContaining("model 1: shading type 12 names no drawing"), 1);
    EXPECT_EQ(notices.lines.size(), 3u);
}

TEST_F(UnbuiltPathsTest, AModelTellsOfABoundedNumberOfUndrawnTypes) {
    ModelSlot& m = quadModel();
    for (int type = 100; type < 100 + kToldShadingTypes + 4; ++type) {
        m.shadingType = fromStored<ShadingType>(type);
        drawTwice();
    }
    EXPECT_EQ(notices.lines.size(), static_cast<std::size_t>(kToldShadingTypes));
    EXPECT_EQ(noticesContaining("shading type 100 "), 1);
}

TEST_F(UnbuiltPathsTest, BuiltTypesSayNothing) {
    for (ShadingType type : {ShadingType::Expanded, ShadingType::GroupBuffers, ShadingType::Welded,
                             ShadingType::BonePairs, ShadingType::EffectSkinned, ShadingType::Displaced}) {
        ModelSlot& m = quadModel();
        m.groups[0].displayMode = DisplayMode::Curved;
        m.shadingType = type;
        m.rebuild = 1;
        rebuildDeviceBuffers(*engine, 0);
        drawTwice();
    }
    EXPECT_TRUE(notices.lines.empty());
}

TEST_F(UnbuiltPathsTest, BonePairSubmeshesBlendTheirTwoBonesOnTheDevice) {
    // Face 0 uses bone pair (1, 2) throughout and becomes a sub-mesh; face 1 mixes pairs and is drawn on
    // the processor.
    ModelSlot& m = makeModel(0, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {5, 0, 0}, {6, 0, 0}, {6, 1, 0}});
    m.boneCount = 3;
    for (int k = 0; k < 3; ++k) m.weights[k] = VertexWeight{1, 2, 0.25f, 0};
    m.weights[4] = VertexWeight{2, 0, 1.0f, 0};
    addFace(m, {0, 1, 2});
    addFace(m, {3, 4, 5});
    ObjectSlot& object = makeObject(0);
    (void)object;
    const Matrix world = gfx::MatrixTranslation(0, 0, 50);
    st().objectTransforms[0]->world = world;
    m.shadingType = ShadingType::BonePairs;
    m.rebuild = 1;
    rebuildDeviceBuffers(*engine, 0);
    ModelRuntime& rt = *st().modelRuntimes[0];
    rt.pose.bindMatrices[1] = gfx::MatrixTranslation(1, 0, 0);
    const Matrix pose1 = gfx::MatrixMultiply(gfx::MatrixScaling(2, 2, 2), gfx::MatrixTranslation(1, 7, 0));
    rt.pose.skinMatrices[1] = pose1;
    rt.pose.skinMatrices[2] = gfx::MatrixTranslation(0, 0, 3);

    device.clearCalls();
    drawObjects(*engine);
    const auto indexed = device.named("DrawIndexedPrimitive");
    ASSERT_EQ(indexed.size(), 1u);
    const CallRecord& d = *indexed[0];
    EXPECT_EQ(d.u(3), 3u);  // the sub-mesh's vertices
    EXPECT_EQ(d.u(5), 1u);
    EXPECT_EQ(d.state->renderState(RenderState::VertexBlend), gfx::Vb1Weights);
    EXPECT_EQ(d.state->fvf, kBonePairVertexFvf);
    EXPECT_EQ(d.state->stream.stride, 40u);
    // Each matrix carries a rest point from its bone's joint through the pose into the world.
    auto expectMatrix = [](const Matrix& got, const Matrix& want, const char* what) {
        for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(got.m[i], want.m[i]) << what << " " << i;
    };
    using gfx::MatrixMultiply;
    using gfx::MatrixTranslation;
    expectMatrix(d.state->transform(gfx::TransformState::World),
                 MatrixMultiply(MatrixMultiply(MatrixTranslation(-1, 0, 0), pose1), world), "W0");
    expectMatrix(d.state->transform(gfx::worldMatrix(1)),
                 MatrixMultiply(MatrixTranslation(0, 0, 3), world), "W1");
    // Then the mixed face on the processor, with blending off and the object's own matrix.
    const auto up = device.named("DrawPrimitiveUP");
    ASSERT_EQ(up.size(), 1u);
    EXPECT_EQ(up[0]->state->renderState(RenderState::VertexBlend), gfx::VbDisable);
    expectMatrix(up[0]->state->transform(gfx::TransformState::World), world, "world");
    EXPECT_TRUE(notices.lines.empty());
}

TEST(DrawModes, OnlyTheNamedValuesAreNamed) {
    for (std::int32_t v = -2; v <= 40; ++v) {
        SCOPED_TRACE(v);
        EXPECT_EQ(namedShadingType(v).has_value(), v >= 0 && v <= 7);
        EXPECT_EQ(namedDisplayMode(v).has_value(), v >= 0 && v <= 5);
        EXPECT_EQ(namedFillStyle(v).has_value(), v >= 0 && v <= 3);
        EXPECT_EQ(namedDrawStyle(v).has_value(), v == 0 || v == 10 || v == 11 || v == 20 || v == 21 || v == 30);
    }
}

}  // namespace
}  // namespace qv
