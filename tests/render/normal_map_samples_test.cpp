// Shading types 5 and 6 on the recording device: each showcase loads at its first draw and draws from
// the next, with the values their effects are given; a missing file says so once.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "base/math/d3dx_math.h"
#include "render/device_objects.h"
#include "render/model_drawing.h"
#include "render/showcase_effects.h"
#include "tests/render/render_fixture.h"
#include "tests/support/temp_folder.h"

namespace qv {
namespace {

namespace fs = std::filesystem;
using gfx::CallRecord;
using testing::RenderFixture;

// Drives the two normal-mapped showcases through drawObjects on a device that records calls, then
// compares the recorded effect parameters, state and draw counts with values computed here. The
// fixture points the engine at a temporary data folder and sets fixed view and projection
// matrices. A test fills that folder before its first drawObjects, because that is when a showcase
// reads its files. Tests that examine a drawn frame call drawObjects once to load, clear the
// recording and call it again, so the records hold one frame. Expected matrices multiply row
// vectors, with world first, then view, then projection.
struct NormalMapSamplesTest : RenderFixture {
    fs::path data = test::makeTempFolder("normal-map-samples");
    RecordingLogSink log;
    // Kept as members because the tests build their expected products and eye positions from the
    // same two matrices that the constructor sets on the device.
    const Matrix view = gfx::MatrixLookAtLH(Vec3{0, 3, -8}, Vec3{0, 1, 0}, Vec3{0, 1, 0});
    const Matrix projection = gfx::MatrixPerspectiveFovLH(0.785f, 4.0f / 3, 1, 1000);

    NormalMapSamplesTest() {
        engine->platform().log = &log;
        st().dataFolder = data.string();
        device.SetTransform(gfx::TransformState::View, view);
        device.SetTransform(gfx::TransformState::Projection, projection);
    }
    // The showcase folders as the build ships them.
    void shipShowcases() {
        // QV_BIN_DIR comes from the build, so the shipped folders must exist there before these
        // tests run.
        const fs::path shipped = fs::path(QV_BIN_DIR) / "ShowcaseDemo";
        // Existing files are overwritten, so a test that wants its own Bump.fx must write it after
        // this call.
        for (const char* folder : {"Bump", "BumpGround"})
            fs::copy(shipped / folder, data / folder, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    }
    // A quad model of `type` in slot `slot`, drawn by object `slot`.
    ModelSlot& showcaseModel(int slot, ShadingType type) {
        // The slot number serves as both model and object index, which lets a test place model 0
        // through objectTransforms[0].
        ModelSlot& m = makeModel(slot, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
        addFace(m, {0, 1, 2, 3});
        m.shadingType = type;
        makeObject(slot);
        return m;
    }
    // Filters the recorded calls twice, by call name and then by the text they carry: the
    // parameter name for setters, the technique name for BeginPass. The pointers refer to the
    // device's records, so read them before the next clearCalls.
    std::vector<const CallRecord*> effectCalls(const std::string& name, const std::string& parameter) {
        std::vector<const CallRecord*> out;
        for (const CallRecord* c : device.named(name))
            if (c->text == parameter) out.push_back(c);
        return out;
    }
    static void expectMatrix(const CallRecord& c, const Matrix& want) {
        // A failed ASSERT leaves only this helper, before the loop could index past a short
        // argument list; the calling test goes on.
        ASSERT_EQ(c.args.size(), 16u);
        for (int e = 0; e < 16; ++e) EXPECT_NEAR(c.args[std::size_t(e)], want.m[e], 1e-4) << c.text << " " << e;
    }
    static Matrix inverse(const Matrix& m) {
        Matrix out;
        gfx::MatrixInverse(m, out);
        return out;
    }
};

TEST_F(NormalMapSamplesTest, TheTeapotLoadsAtItsFirstDrawThenTurnsAtTheOriginWithTheSecondPass) {
    shipShowcases();
    showcaseModel(0, ShadingType::NormalMapTeapot);
    // A teapot that followed its object would carry this shift of 30 into mWVP and fail the
    // comparison with a pure rotation below.
    st().objectTransforms[0]->world = gfx::MatrixTranslation(30, 0, 0);  // not used by the teapot
    drawObjects(*engine);
    EXPECT_EQ(device.count("DrawIndexedPrimitive"), 0u);  // the draw that loads draws nothing
    device.clearCalls();
    drawObjects(*engine);
    const auto draws = device.named("DrawIndexedPrimitive");
    ASSERT_EQ(draws.size(), 1u);  // one material
    const CallRecord& d = *draws[0];
    EXPECT_NE(d.state->declaration, nullptr);
    EXPECT_EQ(d.state->stream.stride, 44u);
    EXPECT_NE(d.state->program, nullptr);
    EXPECT_EQ(d.state->samplerState(0, gfx::SamplerState::AddressU), gfx::AddressMirror);
    ASSERT_EQ(effectCalls("Effect.BeginPass", "TShader").size(), 1u);
    EXPECT_EQ(effectCalls("Effect.BeginPass", "TShader")[0]->args[0], 1.0);  // the second pass only

    // Two calls to drawObjects have run, yet the angle is a single step of 0.005: the draw that
    // loads does not turn the teapot.
    const Matrix world = gfx::MatrixRotationY(0.005f);
    const auto wvp = effectCalls("Effect.SetMatrix", "mWVP");
    ASSERT_EQ(wvp.size(), 1u);
    expectMatrix(*wvp[0], gfx::MatrixMultiply(gfx::MatrixMultiply(world, view), projection));
    const auto light = effectCalls("Effect.SetVector", "vLightDir");
    ASSERT_EQ(light.size(), 1u);
    // With w = 0 the light is a pure direction, taken into the model's space by the inverse world
    // matrix. For the angle 0.005 it becomes about (-1.005, -1, 0.995), which normalises to x =
    // -0.580 and z = 0.574.
    const Vec4 l = gfx::Vec4Transform(Vec4{-1, -1, 1, 0}, inverse(world));
    const float n = std::sqrt(l.x * l.x + l.y * l.y + l.z * l.z);
    EXPECT_NEAR(light[0]->args[0], l.x / n, 1e-5);
    EXPECT_NEAR(light[0]->args[2], l.z / n, 1e-5);
    // The fourth component is a separate constant and takes no part in the normalisation, which
    // covers x, y and z alone.
    EXPECT_NEAR(light[0]->args[3], -0.7, 1e-6);
    const auto eye = effectCalls("Effect.SetVector", "vEyePos");
    ASSERT_EQ(eye.size(), 1u);
    // The view-space origin is the camera, so the inverse of world times view gives the camera in
    // model space: (0, 3, -8) turned back by 0.005, about (0.04, 3, -8).
    const Vec4 e = gfx::Vec4Transform(Vec4{0, 0, 0, 1}, inverse(gfx::MatrixMultiply(world, view)));
    EXPECT_NEAR(eye[0]->args[1], e.y, 1e-4);
    EXPECT_NEAR(eye[0]->args[2], e.z, 1e-4);
    const auto colour = effectCalls("Effect.SetVector", "vColor");
    ASSERT_EQ(colour.size(), 1u);
    EXPECT_NEAR(colour[0]->args[0], 0.95, 1e-5);  // the mesh file's material
    EXPECT_EQ(colour[0]->args[3], 1.0);
    EXPECT_EQ(effectCalls("Effect.SetTexture", "NormalMap").size(), 1u);
    EXPECT_EQ(effectCalls("Effect.SetTexture", "DecaleTex").size(), 1u);
    // The draw must leave no program bound and solid filling set, or whatever is drawn next would
    // inherit its state.
    EXPECT_EQ(device.GetShaderProgram(), nullptr);
    EXPECT_EQ(device.GetRenderState(gfx::RenderState::FillMode), gfx::FillSolid);
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(NormalMapSamplesTest, EveryModelOfTheTypeDrawsTheSameTeapotAndTurnsItOnce) {
    shipShowcases();
    showcaseModel(0, ShadingType::NormalMapTeapot);
    showcaseModel(1, ShadingType::NormalMapTeapot);
    // Both models share one load and one angle. In this call model 1 draws with step 1; in the
    // next, model 0 uses step 2 and model 1 step 3, hence the factor 3 for the second matrix
    // below.
    drawObjects(*engine);  // model 0 loads, model 1 draws
    device.clearCalls();
    drawObjects(*engine);
    EXPECT_EQ(device.count("DrawIndexedPrimitive"), 2u);
    const auto wvp = effectCalls("Effect.SetMatrix", "mWVP");
    ASSERT_EQ(wvp.size(), 2u);
    expectMatrix(*wvp[1], gfx::MatrixMultiply(gfx::MatrixMultiply(gfx::MatrixRotationY(0.005f * 3), view), projection));
}

TEST_F(NormalMapSamplesTest, TheGroundFollowsItsObjectAndItsSwingingLight) {
    shipShowcases();
    showcaseModel(0, ShadingType::NormalMapGround);
    // Rotation comes first, so the object turns about its own origin and is then moved to (2, 0,
    // 5); the reverse order would swing it around the world origin.
    const Matrix W = gfx::MatrixMultiply(gfx::MatrixRotationY(0.3f), gfx::MatrixTranslation(2, 0, 5));
    st().objectTransforms[0]->world = W;
    drawObjects(*engine);
    EXPECT_EQ(device.count("DrawIndexedPrimitive"), 0u);
    device.clearCalls();
    drawObjects(*engine);
    const auto draws = device.named("DrawIndexedPrimitive");
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0]->state->fvf, static_cast<std::uint32_t>(gfx::FvfXyz | gfx::FvfNormal | gfx::FvfTex1));
    EXPECT_EQ(draws[0]->state->stream.stride, 32u);
    EXPECT_NE(draws[0]->state->program, nullptr);
    const auto time = effectCalls("Effect.SetFloat", "g_fTime");
    ASSERT_EQ(time.size(), 1u);
    EXPECT_NEAR(time[0]->args[0], 0.01, 1e-7);
    const auto wvp = effectCalls("Effect.SetMatrix", "g_mWorldViewProjection");
    ASSERT_EQ(wvp.size(), 1u);
    expectMatrix(*wvp[0], gfx::MatrixMultiply(gfx::MatrixMultiply(W, view), projection));
    const auto world = effectCalls("Effect.SetMatrix", "g_mWorld");
    ASSERT_EQ(world.size(), 1u);
    // A fixed translation that does not depend on W; the object's placement reaches the effect
    // through the combined matrix above.
    expectMatrix(*world[0], gfx::MatrixTranslation(0, 19, -55));
    expectMatrix(*effectCalls("Effect.SetMatrix", "g_mWorldInv")[0], gfx::MatrixTranslation(0, 19, -55));
    const float t = 0.01f;
    // The light swings with the same time value the effect receives. At t = 0.01 the angle is
    // 0.05, giving about (2.50, -49.94, -10); w = 0 keeps the translation in W out of both
    // transforms.
    const Vec4 L{50 * std::sin(5 * t), -50 * std::cos(5 * t), -10, 0};
    const Vec4 inModel = gfx::Vec4Transform(L, inverse(W)), inWorld = gfx::Vec4Transform(L, W);
    auto expectDirection = [](const CallRecord& c, const Vec4& v) {
        const float n = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
        EXPECT_NEAR(c.args[0], v.x / n, 1e-5) << c.text;
        EXPECT_NEAR(c.args[1], v.y / n, 1e-5) << c.text;
        EXPECT_NEAR(c.args[2], v.z / n, 1e-5) << c.text;
        EXPECT_NEAR(c.args[3], -0.3, 1e-6) << c.text;
    };
    expectDirection(*effectCalls("Effect.SetVector", "vLightDir")[0], inModel);
    expectDirection(*effectCalls("Effect.SetVector", "vLightInv")[0], inWorld);
    const auto eye = effectCalls("Effect.SetVector", "vEyePos");
    ASSERT_EQ(eye.size(), 1u);
    const Vec4 e = gfx::Vec4Transform(Vec4{0, 0, 0, 1}, inverse(gfx::MatrixMultiply(W, view)));
    EXPECT_NEAR(eye[0]->args[0], e.x, 1e-4);
    // Only x follows the transformed camera, about 1.93 here. The z sent is the constant -10,
    // while e.z would be about -13.0.
    EXPECT_EQ(eye[0]->args[2], -10.0);
    EXPECT_EQ(effectCalls("Effect.SetTexture", "g_txScene").size(), 1u);
    EXPECT_EQ(effectCalls("Effect.SetTexture", "g_tex_nor").size(), 1u);
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(NormalMapSamplesTest, MissingFilesShowTheirBoxOnceAndTheModelsAreSkipped) {
    showcaseModel(0, ShadingType::NormalMapTeapot);
    showcaseModel(1, ShadingType::NormalMapGround);
    // The data folder is left empty. Four frames show that a failed load is remembered: a retry on
    // each draw would add more boxes than the three counted below.
    for (int frame = 0; frame < 4; ++frame) drawObjects(*engine);
    EXPECT_EQ(device.count("DrawIndexedPrimitive"), 0u);
    // The teapot's first missing file; the ground's effect (its slot's own box) and its first missing file.
    ASSERT_EQ(messages.shown.size(), 3u);
    EXPECT_EQ(messages.titles[0], "ERROR");
    EXPECT_NE(messages.shown[0].find("normal.bmp"), std::string::npos) << messages.shown[0];
    EXPECT_EQ(messages.titles[1], "ERROR");
    EXPECT_NE(messages.shown[1].find("BumpGround.fx"), std::string::npos) << messages.shown[1];
    EXPECT_EQ(messages.titles[2], "Load Error");
    EXPECT_NE(messages.shown[2].find("BumpGround.jpg"), std::string::npos) << messages.shown[2];
}

TEST_F(NormalMapSamplesTest, AnHlslBumpFxFromOldContentGivesTheRuntimesOwn) {
    // A runtime without the HLSL translator keeps the slot's own effect for such files.
    engine->platform().shaders = nullptr;
    shipShowcases();
    // Written after the shipped files, since copying them later would put the shipped Bump.fx
    // back.
    test::writeFile(data / "Bump" / "Bump.fx", "float4x4 mWVP;\ntechnique TShader\n{\n    pass P0\n    {\n    }\n}\n");
    showcaseModel(0, ShadingType::NormalMapTeapot);
    drawObjects(*engine);
    drawObjects(*engine);
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(device.count("DrawIndexedPrimitive"), 1u);
}

TEST_F(NormalMapSamplesTest, ABumpFxThatDoesNotBuildShowsItsErrorTextOnceAndNothingIsDrawn) {
    shipShowcases();
    std::string broken(bumpEffectText());
    // The length 28 covers the whole phrase being searched for. If the effect text no longer
    // contained it, find would return npos and replace would throw, so the test cannot go on with
    // an unbroken effect.
    broken.replace(broken.find("program BumpVertex BumpPixel"), 28, "program BumpVertex Missing");
    test::writeFile(data / "Bump" / "Bump.fx", broken);
    showcaseModel(0, ShadingType::NormalMapTeapot);
    for (int frame = 0; frame < 3; ++frame) drawObjects(*engine);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.titles[0], "ERROR");
    EXPECT_NE(messages.shown[0].find("Missing"), std::string::npos) << messages.shown[0];
    EXPECT_EQ(device.count("DrawIndexedPrimitive"), 0u);
}

TEST_F(NormalMapSamplesTest, AfterADeviceResetTheTeapotsEffectIsMadeAgainAndItDrawsOn) {
    shipShowcases();
    showcaseModel(0, ShadingType::NormalMapTeapot);
    drawObjects(*engine);
    drawObjects(*engine);
    releaseRendererDeviceObjects(*engine);
    device.clearCalls();
    // One call is enough here, unlike after the first load: the effect is made again and the
    // teapot drawn within the same drawObjects.
    drawObjects(*engine);
    EXPECT_EQ(device.count("DrawIndexedPrimitive"), 1u);
    EXPECT_TRUE(messages.shown.empty());
}

}  // namespace
}  // namespace qv
