// Draw paths that are not built yet: each says so once per model, and the model is drawn the closest
// built way (or, where its type draws something else in its place, not at all) instead of vanishing
// without a word.
#include <gtest/gtest.h>

#include <cstring>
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

TEST_F(UnbuiltPathsTest, ShadingTypesWithoutTheirPathSaySoOnceAndDrawTheClosestWay) {
    struct Case {
        ShadingType type;
        const char* said;
        bool drawn;  // on the processor, from the model's own positions
    };
    const Case cases[] = {
        {fromStored<ShadingType>(12), "names no drawing", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(storedValue(c.type));
        notices.lines.clear();
        ModelSlot& m = quadModel();
        m.animated = 1;
        m.shadingType = c.type;  // as a model whose buffers were never rebuilt holds it
        const auto draws = drawTwice();
        EXPECT_EQ(noticesContaining(c.said), 1);
        EXPECT_EQ(noticesContaining("model 0:"), 1);
        if (!c.drawn) {
            EXPECT_TRUE(draws.empty());
            continue;
        }
        ASSERT_EQ(draws.size(), 1u);
        EXPECT_EQ(draws[0]->u(1), 2u);
        ModelVertex v;
        std::memcpy(&v, draws[0]->data.data(), sizeof v);
        EXPECT_EQ(v.z, 0.0f);  // nothing skinned these positions: the rest pose, not the stale copy
    }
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
