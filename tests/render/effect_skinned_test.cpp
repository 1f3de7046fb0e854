// Shading types 3 and 4 on the recording device: what Bone.fx is given, the effect slots' loading rule,
// the processor fallback for bones that do not fit, and type 3's processor remainder.
#include <gtest/gtest.h>

#include <string>

#include "anim/device_buffers.h"
#include "base/math/d3dx_math.h"
#include "render/builtin_effects.h"
#include "render/device_objects.h"
#include "render/effect_slots.h"
#include "render/model_drawing.h"
#include "render/vertex_formats.h"
#include "tests/render/render_fixture.h"
#include "tests/support/temp_folder.h"

namespace qv {
namespace {

using gfx::CallRecord;
using gfx::RenderState;
using testing::RenderFixture;

// Draws small bone-bound models through drawObjects on a device that records its calls, then
// checks the records, the log lines and the message boxes. The fixture gives the engine its own
// data folder and log. A test writes Bone.fx there, or leaves it out, before the first draw,
// because the outcome of loading is kept until the device objects are released. boneModel makes
// the model, its buffers and its object in one go; poses are set after it, while later changes to
// weights need another rebuild.
constexpr std::uint32_t kBoneEffectFvf = gfx::FvfXyzB2 | gfx::FvfLastBetaUByte4 | gfx::FvfDiffuse | gfx::FvfTex1;

struct EffectSkinnedTest : RenderFixture {
    std::filesystem::path data = test::makeTempFolder("effect-skinned");
    RecordingLogSink log;

    EffectSkinnedTest() {
        engine->platform().log = &log;
        st().dataFolder = data.string();
    }
    // Only writes the file. A slot that has already tried to load keeps its result until
    // releaseRendererDeviceObjects, so text shipped after a draw has no effect before that.
    void shipBoneEffect(const std::string& text) { test::writeFile(data / "System" / "Bone.fx", text); }

    // A quad of bones `bones` (vertex k follows bone k % bones) in slot `slot`, shading type 4, drawn by
    // object `slot`; bone i rests at (i, 0, 0).
    ModelSlot& boneModel(int slot, int bones, ShadingType type = ShadingType::EffectSkinned) {
        ModelSlot& m = makeModel(slot, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
        addFace(m, {0, 1, 2, 3});
        // Full weight on one bone, so a vertex moves rigidly with it. With 5 bones, vertices 0 to
        // 3 follow bones 0 to 3 and bone 4 has no vertex; with 2 bones they follow 0, 1, 0, 1.
        for (int k = 0; k < 4; ++k) m.weights[k] = VertexWeight{std::uint16_t(k % bones), 0, 1.0f, 0};
        m.boneCount = bones;
        m.animated = 1;
        m.shadingType = type;
        // Comes after the weights, bone count and type, since the buffers have to reflect them.
        m.rebuild = 1;
        rebuildDeviceBuffers(*engine, slot);
        ModelRuntime& rt = *st().modelRuntimes[slot];
        // The second bound keeps the loop within kMaxBones, however many bones a test asks for.
        for (int i = 0; i < bones && i < kMaxBones; ++i) rt.pose.bindMatrices[i] = gfx::MatrixTranslation(float(i), 0, 0);
        makeObject(slot);
        return m;
    }
    // The pointers lead into the device's recording, so read them before clearCalls().
    std::vector<const CallRecord*> effectCalls(const std::string& name, const std::string& parameter) {
        std::vector<const CallRecord*> out;
        for (const CallRecord* c : device.named(name))
            if (c->text == parameter) out.push_back(c);
        return out;
    }
    long logged(const std::string& text) const {
        long n = 0;
        // Counts lines that contain the text, not occurrences: each comparison adds 0 or 1.
        for (const std::string& line : log.lines) n += line.find(text) != std::string::npos;
        return n;
    }
};

TEST_F(EffectSkinnedTest, FiveBonesGiveFiveMatricesEachFromItsRestJointThroughItsPose) {
    shipBoneEffect(std::string(builtInEffectText(kEffectSlotBone)));
    boneModel(0, 5);
    ModelRuntime& rt = *st().modelRuntimes[0];
    // A turn and a move do not commute, so this bone shows up a wrong multiplication order. Its
    // rest joint (3, 0, 0) goes to the origin, turns, then moves: the translation is about
    // (-0.633, 1.562, 4). Posing before subtracting the joint would give (-1, 3, 4).
    rt.pose.skinMatrices[3] = gfx::MatrixMultiply(gfx::MatrixRotationZ(0.5f), gfx::MatrixTranslation(2, 3, 4));
    drawObjects(*engine);
    const auto sets = effectCalls("Effect.SetMatrixArray", "matWorld");
    ASSERT_EQ(sets.size(), 1u);
    // One flat array of numbers: bone i starts at i * 16, and its translation is at elements 12 to
    // 14 of that block.
    ASSERT_EQ(sets[0]->args.size(), 5u * 16);
    for (int i = 0; i < 5; ++i) {
        const Matrix want = gfx::MatrixMultiply(gfx::MatrixTranslation(-float(i), 0, 0), rt.pose.skinMatrices[i]);
        for (int e = 0; e < 16; ++e) EXPECT_FLOAT_EQ(float(sets[0]->args[std::size_t(i * 16 + e)]), want.m[e]) << i << " " << e;
    }
    // Bone 0: the translation by minus its rest joint (0 here) times the identity.
    EXPECT_EQ(sets[0]->args[12], -0.0);

    // The draw: the welded buffer in the type-4 layout, through the pass's program, with the parameters.
    const auto draws = device.named("DrawIndexedPrimitive");
    ASSERT_EQ(draws.size(), 1u);
    const CallRecord& d = *draws[0];
    // Argument 3 is the vertex count and 5 the triangle count: the quad's two triangles share 4
    // vertices instead of taking 6.
    EXPECT_EQ(d.u(3), 4u);
    EXPECT_EQ(d.u(5), 2u);
    EXPECT_EQ(d.state->fvf, kBoneEffectFvf);
    // Position 12 bytes, one weight 4, four bone indices 4, colour 4, texture coordinates 8: 32 in
    // all.
    EXPECT_EQ(d.state->stream.stride, 32u);
    EXPECT_EQ(d.state->renderState(RenderState::IndexedVertexBlendEnable), 1u);
    EXPECT_EQ(d.state->renderState(RenderState::VertexBlend), gfx::Vb1Weights);
    EXPECT_TRUE(d.state->softwareVertexProcessing);
    ASSERT_NE(d.state->program, nullptr);
    EXPECT_GE(d.programValues.size(), 5u * 16);
    // Value 60 is the x translation of bone 3, so the matrices reach the program from its first
    // value on, in the order they were set.
    EXPECT_EQ(d.programValues[3 * 16 + 12], float(sets[0]->args[3 * 16 + 12]));
    // Afterwards the device is back on the fixed-function path.
    EXPECT_EQ(device.GetShaderProgram(), nullptr);
    EXPECT_EQ(device.GetRenderState(RenderState::VertexBlend), gfx::VbDisable);
    EXPECT_EQ(device.GetRenderState(RenderState::IndexedVertexBlendEnable), 0u);
    EXPECT_FALSE(device.state().softwareVertexProcessing);
    EXPECT_EQ(device.GetRenderState(RenderState::FillMode), gfx::FillSolid);
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(EffectSkinnedTest, ViewProjectionWorldAndTimeReachTheEffectForEachModel) {
    shipBoneEffect(std::string(builtInEffectText(kEffectSlotBone)));
    boneModel(0, 2);
    boneModel(1, 2);
    const Matrix world1 = gfx::MatrixTranslation(0, 5, 0);
    st().objectTransforms[1]->world = world1;
    const Matrix view = gfx::MatrixTranslation(0, 0, 10), projection = gfx::MatrixScaling(2, 2, 1);
    device.SetTransform(gfx::TransformState::View, view);
    device.SetTransform(gfx::TransformState::Projection, projection);
    // The object pass sets "g_mWorld" only once the effect is loaded: the first draw of the first model
    // loads it.
    drawObjects(*engine);
    // One and not two: object 0 is passed before the effect is loaded, object 1 after.
    EXPECT_EQ(effectCalls("Effect.SetMatrix", "g_mWorld").size(), 1u);
    device.clearCalls();
    drawObjects(*engine);
    const auto times = effectCalls("Effect.SetFloat", "fTime");
    ASSERT_EQ(times.size(), 2u);
    // The time moves on with each model drawn, not with each frame: this second frame sends 0.03
    // and 0.04.
    EXPECT_NEAR(times[1]->args[0] - times[0]->args[0], 0.01, 1e-6);
    const auto worlds = effectCalls("Effect.SetMatrix", "g_mWorld");
    ASSERT_EQ(worlds.size(), 2u);
    EXPECT_EQ(worlds[1]->args[13], 5.0);
    const auto viewProj = effectCalls("Effect.SetMatrix", "mViewProj");
    ASSERT_EQ(viewProj.size(), 2u);
    // Despite its name, mViewProj includes the world matrix. Here its translation is (0, 5, 10)
    // scaled by (2, 2, 1), so (0, 10, 10); projecting before moving would leave y at 5.
    const Matrix want = gfx::MatrixMultiply(gfx::MatrixMultiply(world1, view), projection);
    for (int e = 0; e < 16; ++e) EXPECT_FLOAT_EQ(float(viewProj[1]->args[std::size_t(e)]), want.m[e]);
    // The time keeps growing from frame to frame.
    EXPECT_NEAR(times[1]->args[0], 0.04, 1e-6);
}

TEST_F(EffectSkinnedTest, AMissingBoneFxShowsOneErrorBoxUntilTheDeviceIsReset) {
    boneModel(0, 2);
    for (int frame = 0; frame < 3; ++frame) drawObjects(*engine);
    // The failure is remembered, so three frames give one box and not three.
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.titles[0], "ERROR");
    EXPECT_NE(messages.shown[0].find("System/Bone.fx"), std::string::npos) << messages.shown[0];
    EXPECT_EQ(device.count("DrawIndexedPrimitive") + device.count("DrawPrimitiveUP"), 0u);  // skipped
    EXPECT_EQ(logged("no usable Bone.fx"), 1);
    // Releasing the device objects also forgets the failed load: the next frame tries again and
    // shows the second box, and the frame after it stays quiet.
    releaseRendererDeviceObjects(*engine);
    drawObjects(*engine);
    drawObjects(*engine);
    EXPECT_EQ(messages.shown.size(), 2u);
    // Shipped again, the next cycle draws with it.
    shipBoneEffect(std::string(builtInEffectText(kEffectSlotBone)));
    releaseRendererDeviceObjects(*engine);
    drawObjects(*engine);
    EXPECT_EQ(messages.shown.size(), 2u);
    // Counted from the start of the test: the five frames without the file drew nothing, the sixth
    // drew once.
    EXPECT_EQ(device.count("DrawIndexedPrimitive"), 1u);
}

TEST_F(EffectSkinnedTest, AnEffectFileThatDoesNotBuildShowsItsErrorText) {
    std::string broken(builtInEffectText(kEffectSlotBone));
    // 28 is the length of the phrase replaced. Were it gone from the built-in text, find would
    // give npos and replace would throw, failing the test.
    broken.replace(broken.find("program BoneVertex BonePixel"), 28, "program BoneVertex Missing");
    shipBoneEffect(broken);
    boneModel(0, 2);
    drawObjects(*engine);
    drawObjects(*engine);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_NE(messages.shown[0].find("no fragment block Missing"), std::string::npos) << messages.shown[0];
}

TEST_F(EffectSkinnedTest, AnHlslBoneFxFromOldContentGivesTheBuiltInEffectAndSaysSo) {
    // A runtime without the HLSL translator keeps the slot's own effect for such files.
    engine->platform().shaders = nullptr;
    // VS has no body here: the text only has to be recognised as a file in the other syntax, not
    // compiled.
    shipBoneEffect(
        "float4x4 matWorld[32];\nfloat4x4 mViewProj;\nfloat fTime;\ntechnique BoneRender\n{\n    pass P0\n    {\n"
        "        VertexShader = compile vs_1_1 VS();\n    }\n}\n");
    boneModel(0, 3);
    drawObjects(*engine);
    drawObjects(*engine);
    // Unlike a missing or broken file, this one shows no box: it is logged once and both frames
    // are drawn.
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(logged("is not an effect file of this runtime"), 1);
    EXPECT_EQ(device.count("DrawIndexedPrimitive"), 2u);
    const EffectSlot* slot = effectSlot(*engine, kEffectSlotBone);
    ASSERT_NE(slot, nullptr);
    EXPECT_TRUE(slot->builtIn);
}

TEST_F(EffectSkinnedTest, BonesBeyondMatWorldAreSkinnedAndDrawnOnTheProcessor) {
    shipBoneEffect(std::string(builtInEffectText(kEffectSlotBone)));
    struct Case {
        int bones;
        bool vertexPastBones;
        bool fits;
    };
    // 56 bones are the most that fit and 57 the first count that does not. The third case has few
    // bones but a vertex naming bone 7, so the bone count alone does not decide.
    for (const Case c : {Case{56, false, true}, Case{57, false, false}, Case{3, true, false}}) {
        SCOPED_TRACE(c.bones);
        device.clearCalls();
        log.lines.clear();
        ModelSlot& m = boneModel(0, c.bones);
        if (c.vertexPastBones) {
            m.weights[2].primaryBone = 7;  // a bone the model does not have
            m.rebuild = 1;
            rebuildDeviceBuffers(*engine, 0);
        }
        ModelRuntime& rt = *st().modelRuntimes[0];
        rt.pose.skinMatrices[0] = gfx::MatrixTranslation(0, 0, 5);  // bone 0 carries its vertices 5 along z
        drawObjects(*engine);
        drawObjects(*engine);
        EXPECT_EQ(device.count("DrawIndexedPrimitive"), c.fits ? 2u : 0u);
        // Logged once for the two frames, and again for the next model built in the slot.
        EXPECT_EQ(logged("do not fit Bone.fx"), c.fits ? 0 : 1);
        const auto up = device.named("DrawPrimitiveUP");
        ASSERT_EQ(up.size(), c.fits ? 0u : 2u);
        if (!c.fits) {
            ModelVertex v;
            std::memcpy(&v, up[0]->data.data(), sizeof v);
            // The first vertex handed over follows bone 0: its rest z of 0 plus 5.
            EXPECT_EQ(v.z, 5.0f);  // skinned on the processor already in the first frame
            EXPECT_EQ(effectCalls("Effect.SetMatrixArray", "matWorld").size(), 0u);  // never past the array
        }
    }
}

TEST_F(EffectSkinnedTest, OnTheEffectPathTheDrawGoesWithoutTheSkinningEffect) {
    shipBoneEffect(std::string(builtInEffectText(kEffectSlotBone)));
    st().useEffects = true;
    boneModel(0, 2);
    drawObjects(*engine);
    const auto draws = device.named("DrawIndexedPrimitive");
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0]->state->program, nullptr);
    EXPECT_EQ(device.count("Effect.Begin"), 0u);
    // The bone matrices are still set, although the effect is never begun and no program is bound.
    EXPECT_EQ(effectCalls("Effect.SetMatrixArray", "matWorld").size(), 1u);
}

TEST_F(EffectSkinnedTest, Type3WithOneBonePairDrawsNothingOnTheProcessor) {
    ModelSlot& m = makeModel(0, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0, 0}, {2, 1, 0}});
    // All six vertices share the bone pair (1, 2), so the two quads go out as one indexed draw of
    // 4 triangles and leave no remainder for the processor.
    for (VertexWeight& w : m.weights) w = VertexWeight{1, 2, 0.75f, 0};
    addFace(m, {0, 1, 2, 3});
    addFace(m, {1, 4, 5, 2});
    m.boneCount = 3;
    m.animated = 1;
    m.shadingType = ShadingType::BonePairs;
    m.rebuild = 1;
    rebuildDeviceBuffers(*engine, 0);
    makeObject(0);
    drawObjects(*engine);
    EXPECT_EQ(device.count("DrawPrimitiveUP"), 0u);
    const auto draws = device.named("DrawIndexedPrimitive");
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0]->u(5), 4u);
    EXPECT_TRUE(messages.shown.empty());  // type 3 needs no effect
}

}  // namespace
}  // namespace qv
