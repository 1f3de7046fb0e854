// The effect path on the RecordingDevice: the passes of one frame in their order, with their targets,
// techniques and parameter values; the targets made again after a device reset; a broken HLSL_3D.fx.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>
#include <map>
#include <string>
#include <vector>

#include "display/device_framework.h"
#include "base/math/d3dx_math.h"
#include "base/gfx/effect.h"
#include "base/gfx/effect_file.h"
#include "render/effect_slots.h"
#include "render/effect_targets.h"
#include "render/render_frame.h"
#include "render/vertex_formats.h"
#include "display/frame_presenter.h"
#include "tests/render/fake_font.h"
#include "tests/render/render_fixture.h"
#include "tests/support/temp_folder.h"
#include "world/text_queue.h"

namespace qv {
namespace {

using gfx::CallRecord;

// Render-target textures made so far (the text's glyph atlas is made too).
std::size_t targetTextures(const gfx::RecordingDevice& device) {
    // Argument 4 of a recorded CreateTexture is the render-target flag, after width, height,
    // levels and format. The count starts at the last clearCalls(), so a test can tell targets
    // made again from the first ones.
    std::size_t n = 0;
    for (const CallRecord* c : device.named("CreateTexture")) n += c->u(4) == 1;
    return n;
}

struct EffectPathTest : testing::RenderFixture {
    FakeFont font;
    EffectPathTest() {
        Platform p = engine->platform();
        p.font = &font;
        build(p);
        st().dataFolder = std::string(QV_SOURCE_DIR) + "/Data";
        st().useEffects = true;
        st().useBloom = true;
        st().renderFade = 1.0f;
        ModelSlot& m = makeModel(0, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}});
        addFace(m, {0, 1, 2});
        // Objects 0 and 3 are drawn; 1 is hidden and 2 names an empty model slot.
        placeObject(0, {2, 0, 3});
        placeObject(1, {5, 0, 0}).shown = 0;
        placeObject(2, {6, 0, 0}).modelIndex = 7;
        placeObject(3, {-4, 1, 2});
    }
    ObjectSlot& placeObject(int i, Vec3 at) {
        ObjectSlot& o = makeObject(i);
        o.modelIndex = 0;
        o.shown = 1;
        o.position = at;
        st().objectTransforms[i]->world = gfx::MatrixTranslation(at.x, at.y, at.z);
        return o;
    }
    const EffectTargets& targets() { return effectPathState(*engine).targets; }

    // The frame as a script: "RT:<target>" for every render-target change, "T:<technique>", "Clear",
    // "Draw" for every draw.
    std::vector<std::string> script() {
        // The names come from the surfaces held at the moment of the call. After a device reset
        // the new surfaces carry them, and a draw into an old surface would read as "back".
        const EffectTargets& t = targets();
        std::map<const void*, std::string> names;
        names[t.shadowSurface] = "shadow";
        // The numbering follows the target's index, not the order of drawing. c1 has a surface
        // like the others, but the expected scripts contain no pass into it.
        for (int k = 0; k < kEffectColourTargets; ++k) names[t.colourSurface[k]] = "c" + std::to_string(k);
        std::vector<std::string> out;
        for (const CallRecord& c : device.calls()) {
            if (c.name == "SetRenderTarget") {
                const auto it = names.find(c.object);
                out.push_back("RT:" + (it == names.end() ? std::string("back") : it->second));
            } else if (c.name == "Effect.SetTechnique") {
                out.push_back("T:" + c.text);
            } else if (c.name == "Clear") {
                // rfind with position 0 is a test for the start of the name, so all the device's
                // draw calls count alike whatever follows "Draw".
                out.push_back("Clear");
            } else if (c.name.rfind("Draw", 0) == 0) {
                out.push_back("Draw");
            }
        }
        return out;
    }
    // The result points at records held by the device, so it has to be fetched again after
    // clearCalls(), and it is best fetched after the last frame of a test.
    std::vector<const CallRecord*> effectCalls(const std::string& call, const std::string& parameter) {
        std::vector<const CallRecord*> out;
        for (const CallRecord& c : device.calls())
            if (c.name == "Effect." + call && c.text == parameter) out.push_back(&c);
        return out;
    }
    static void expectMatrix(const CallRecord& c, const Matrix& m) {
        // A failed ASSERT leaves only this helper, not the calling test. It is needed here because
        // the loop below reads sixteen arguments.
        ASSERT_EQ(c.args.size(), 16u);
        // The tolerance grows with the element: 0.0001 for an expected 0, about 0.0051 for an
        // expected 50.
        for (int i = 0; i < 16; ++i) EXPECT_NEAR(c.args[i], m.m[i], 1e-4 * (1 + std::fabs(m.m[i]))) << i;
    }
};

TEST_F(EffectPathTest, OneFrameDrawsEveryPassIntoItsTargetInOrder) {
    renderFrame(*engine);
    // An effect that fails to load shows a message box and the frame goes on without the effect
    // path. Stopping here prints the box's text instead of a long list of missing passes.
    ASSERT_TRUE(messages.shown.empty()) << messages.shown.front();
    const EffectTargets& t = targets();
    EXPECT_FALSE(t.mustCreate);
    EXPECT_EQ(t.width, 1024);
    // Six A8R8G8B8 colour targets and the R32F shadow map, one level, 1024 x 1024; two 16-bit depth surfaces.
    int colour = 0, shadow = 0;
    for (const CallRecord* c : device.named("CreateTexture")) {
        if (c->u(4) != 1) continue;  // the text's glyph atlas
        EXPECT_EQ(c->u(0), 1024u);
        EXPECT_EQ(c->u(1), 1024u);
        EXPECT_EQ(c->u(2), 1u);
            colour += c->u(3) == static_cast<std::uint32_t>(gfx::Format::A8R8G8B8);
        shadow += c->u(3) == static_cast<std::uint32_t>(gfx::Format::R32F);
    }
    EXPECT_EQ(colour, 6);
    EXPECT_EQ(shadow, 1);
    ASSERT_EQ(device.count("CreateDepthStencilSurface"), 2u);
    for (const CallRecord* c : device.named("CreateDepthStencilSurface"))
        EXPECT_EQ(c->u(2), static_cast<std::uint32_t>(gfx::Format::D16));

    // Two objects per scene draw, one quad per full-screen pass; then the picture, five colour previews
    // and the shadow map's.
    const std::vector<std::string> expected = {
        "RT:shadow", "Clear", "T:ShadowMapTex",  "Draw", "Draw", "RT:c4", "Clear", "T:ShadowMapDraw", "Draw", "Draw",
        "RT:c0",     "Clear", "T:DepthOfFieldTex", "Draw", "Draw", "RT:c2", "Clear", "T:SpecularDraw", "Draw", "Draw",
        "RT:c3",     "Clear", "T:BloomDraw",     "Draw", "RT:c5", "Clear", "T:RenderBlend",   "Draw", "RT:back",
        "Draw",      "Draw",  "Draw",            "Draw", "Draw",  "Draw",  "Draw"};
    // The order follows from what is read: the shadow map is drawn before the scenes, and
    // RenderBlend samples c0, c4 and c3, so it has to come after all three.
    EXPECT_EQ(script(), expected);
    for (const CallRecord* c : device.named("Clear")) {
        EXPECT_EQ(c->u(0), gfx::ClearTarget | gfx::ClearZBuffer);
        // Opaque black, and below it depth 1, the far end of the depth range, so that the first
        // surface drawn at a pixel passes a less-or-equal depth test.
        EXPECT_EQ(c->u(1), 0xFF000000u);
        EXPECT_FLOAT_EQ(c->f(2), 1.0f);
    }
    // Each pass draws with its depth surface: the shadow map's own, else the scene's.
    const auto depths = device.named("SetDepthStencilSurface");
    // One setting for each of the six passes (shadow, c4, c0, c2, c3, c5) and a seventh that puts
    // the device's own surface back.
    ASSERT_EQ(depths.size(), 7u);
    EXPECT_EQ(depths[0]->object, t.shadowDepth);
    for (int k = 1; k < 6; ++k) EXPECT_EQ(depths[k]->object, t.sceneDepth) << k;
    // The device's own target and depth surface come back at the end.
    EXPECT_EQ(device.named("SetRenderTarget").back()->object, device.named("GetRenderTarget").front()->object);
    // The script calls any unknown surface "back", so it cannot prove the restore. Comparing with
    // the surface the frame first asked the device for does.
    EXPECT_EQ(depths.back()->object, device.named("GetDepthStencilSurface").front()->object);
}

TEST_F(EffectPathTest, TheParametersCarryTheCameraTheLightAndTheClocks) {
    renderFrame(*engine);
    ASSERT_TRUE(messages.shown.empty()) << messages.shown.front();
    const Matrix view = gfx::MatrixLookAtLH(st().eye, st().target, st().up);
    const Matrix projection = gfx::MatrixPerspectiveFovLH(0.785f, 1.333f, 1.0f, 65000.0f);
    // The camera matrices are set once for the whole frame, though four scene draws use them.
    ASSERT_EQ(effectCalls("SetMatrix", "WView").size(), 1u);
    expectMatrix(*effectCalls("SetMatrix", "WView")[0], view);
    // D3DX matrices act on row vectors, so the view stands on the left and is applied first.
    expectMatrix(*effectCalls("SetMatrix", "WVProj")[0], gfx::MatrixMultiply(view, projection));
    // The light looks at object 0 from (-25, 50, -25) away.
    const Matrix lightView = gfx::MatrixLookAtLH({-23, 50, -22}, {2, 0, 3}, {0, 1, 0});
    // Object 0 stands at (2, 0, 3), which puts the light's eye at (2 - 25, 0 + 50, 3 - 25) = (-23,
    // 50, -22). MatrixPerspectiveLH takes the width and height of the view at the near plane, here
    // 4 x 4 at distance 1, not an angle.
    expectMatrix(*effectCalls("SetMatrix", "LightVProj")[0],
                 gfx::MatrixMultiply(lightView, gfx::MatrixPerspectiveLH(4, 4, 1, 65000)));
    const CallRecord& direction = *effectCalls("SetVector", "vLightDir")[0];
    // The offset (-25, 50, -25) has length 61.237, and divided by it gives (-0.408, 0.816,
    // -0.408). The vector therefore points from the object towards the light.
    EXPECT_NEAR(direction.args[0], -0.408248, 1e-5);
    EXPECT_NEAR(direction.args[1], 0.816497, 1e-5);
    EXPECT_NEAR(direction.args[2], -0.408248, 1e-5);
    EXPECT_EQ(direction.args[3], 0);
    const CallRecord& ambient = *effectCalls("SetVector", "Ambient")[0];
    EXPECT_FLOAT_EQ(ambient.f(0), 0.2f);
    EXPECT_FLOAT_EQ(ambient.f(3), 1.0f);
    ASSERT_EQ(effectCalls("SetFloat", "Margin").size(), 1u);
    EXPECT_FLOAT_EQ(effectCalls("SetFloat", "Margin")[0]->f(0), 0.001f);

    // "World": identity, then the matrix of each drawn object in every scene draw.
    const auto worlds = effectCalls("SetMatrix", "World");
    // Nine settings: the identity, then objects 0 and 3 in each of four scene draws. Draw number
    // pass has them at 1 + 2 * pass and 2 + 2 * pass, so the last pair is at 7 and 8.
    ASSERT_EQ(worlds.size(), 1u + 4 * 2);
    expectMatrix(*worlds[0], Matrix::identity());
    for (int pass = 0; pass < 4; ++pass) {
        expectMatrix(*worlds[1 + pass * 2], gfx::MatrixTranslation(2, 0, 3));
        expectMatrix(*worlds[2 + pass * 2], gfx::MatrixTranslation(-4, 1, 2));
    }
    // Four scene draws (shadow map, shadowed, depth of field, specular) advance the clock by 0.01 each.
    const auto times = effectCalls("SetFloat", "g_fTime");
    ASSERT_EQ(times.size(), 5u);  // and HLSL_2D.fx's once
    float clock = 0;
    // The expected clock is summed in float step by step: 0.01, 0.02, 0.03, 0.04.
    for (int k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(times[k]->f(0), clock += 0.01f) << k;
    // HLSL_2D.fx has a parameter of the same name but a clock of its own, which goes on by 0.001 a
    // frame.
    EXPECT_FLOAT_EQ(times[4]->f(0), 0.001f);
    EXPECT_EQ(effectCalls("SetBool", "bBloom").at(0)->args.at(0), 1);
    // Four settings for eight object draws: the flag is not set again for the second object of a
    // draw.
    EXPECT_EQ(effectCalls("SetBool", "bTex").size(), 4u);

    // The blend reads the depth-of-field scene, the shadowed scene and the bloom.
    gfx::Effect* effect = effectOf(*engine, kEffectSlot3D);
    // An effect keeps its parameter values after the frame, so what is read here is what the last
    // pass, the blend, was left with.
    ASSERT_NE(effect, nullptr);
    const EffectTargets& t = targets();
    EXPECT_EQ(effect->GetTexture(effect->GetParameterByName("Tex1")), t.colour[0]);
    EXPECT_EQ(effect->GetTexture(effect->GetParameterByName("Tex2")), t.colour[4]);
    EXPECT_EQ(effect->GetTexture(effect->GetParameterByName("Tex3")), t.colour[3]);
    EXPECT_EQ(effect->GetTexture(effect->GetParameterByName("ShadowTex")), t.shadowMap);
    EXPECT_EQ(effect->GetCurrentTechnique().index, effect->GetTechniqueByName("RenderBlend").index);
}

TEST_F(EffectPathTest, TheSceneGoesOnTheScreenWithThePreviewsDownTheLeftEdge) {
    // The screen differs from the 1024 x 1024 targets, which shows that the picture is stretched
    // to the screen while the previews keep their 96 pixels.
    st().screenWidth = 800, st().screenHeight = 600;
    renderFrame(*engine);
    ASSERT_TRUE(messages.shown.empty()) << messages.shown.front();
    const EffectTargets& t = targets();
    const auto draws = device.named("DrawPrimitiveUP");
    ASSERT_GE(draws.size(), 7u);
    struct Quad {
        gfx::Texture* texture;
        float x0, y0, x1, y1, u1;
    };
    // The previews stand in steps of 96 pixels: target k has its top at 96 * k, so c3 begins at
    // 288. The shadow map, drawn last, fills the place at 96 that c1 would have.
    const Quad expected[7] = {{t.colour[5], 0, 0, 800, 600, 0.99f}, {t.colour[0], 0, 0, 96, 96, 1},
                              {t.colour[2], 0, 192, 96, 288, 1},    {t.colour[3], 0, 288, 96, 384, 1},
                              {t.colour[4], 0, 384, 96, 480, 1},    {t.colour[5], 0, 480, 96, 576, 1},
                              {t.shadowMap, 0, 96, 96, 192, 1}};
    for (int q = 0; q < 7; ++q) {
        SCOPED_TRACE(q);
        // The passes record DrawPrimitiveUP calls too, so the seven quads are counted from the end
        // of the frame.
        const CallRecord& c = *draws[draws.size() - 7 + q];
        ASSERT_EQ(c.data.size(), 4 * sizeof(OverlayVertex));
        EXPECT_EQ(c.state->textures[0], expected[q].texture);
        EXPECT_EQ(c.state->fvf, kOverlayVertexFvf);
        OverlayVertex v[4];
        std::memcpy(v, c.data.data(), sizeof v);
        // Vertices 0 and 2 are opposite corners, enough to fix the rectangle and its texture
        // range.
        EXPECT_EQ(v[0].x, expected[q].x0);
        EXPECT_EQ(v[0].y, expected[q].y0);
        EXPECT_EQ(v[2].x, expected[q].x1);
        EXPECT_EQ(v[2].y, expected[q].y1);
        EXPECT_FLOAT_EQ(v[2].u, expected[q].u1);
        EXPECT_FLOAT_EQ(v[2].v, expected[q].u1);
        EXPECT_EQ(v[1].diffuse, 0xFFFFFFFFu);
        // The picture goes through HLSL_2D.fx's program, the previews through none.
        EXPECT_EQ(c.state->program != nullptr, q == 0);
    }
}

TEST_F(EffectPathTest, WithoutBloomTheSpecularAndBloomPassesAreLeftOut) {
    st().useBloom = false;
    renderFrame(*engine);
    const std::vector<std::string> expected = {
        "RT:shadow", "Clear", "T:ShadowMapTex",    "Draw", "Draw", "RT:c4", "Clear", "T:ShadowMapDraw", "Draw", "Draw",
        "RT:c0",     "Clear", "T:DepthOfFieldTex", "Draw", "Draw", "RT:c5", "Clear", "T:RenderBlend",   "Draw", "RT:back",
        "Draw",      "Draw",  "Draw",              "Draw", "Draw", "Draw",  "Draw"};
    // Seven draws still follow "RT:back": the previews of c2 and c3 are shown although no pass
    // drew into them in this frame.
    EXPECT_EQ(script(), expected);
    EXPECT_EQ(effectCalls("SetBool", "bBloom").at(0)->args.at(0), 0);
    EXPECT_TRUE(effectCalls("SetTexture", "Tex3").empty());
    // Three scene draws a frame: the clock is at 0.06 after two.
    renderFrame(*engine);
    const auto times = effectCalls("SetFloat", "g_fTime");
    // Each frame records HLSL_3D.fx's times first and HLSL_2D.fx's last, so the last but one is
    // the scene clock: 2 frames x 3 draws x 0.01 = 0.06. Neither clock starts again with a new
    // frame.
    EXPECT_NEAR(times[times.size() - 2]->f(0), 0.06f, 1e-6);
    EXPECT_NEAR(times.back()->f(0), 0.002f, 1e-7);
}

TEST_F(EffectPathTest, WithObjectSlotZeroEmptyOnlyTheTextsAreDrawn) {
    // Object 3 is still there and shown, so the empty slot 0 alone, the object the light looks at,
    // is what stops the passes.
    st().objectSlots[0].reset();
    PrintText(*engine, 10, 10, "%s", "abc");
    renderFrame(*engine);
    EXPECT_EQ(device.count("SetRenderTarget"), 0u);
    EXPECT_EQ(device.count("Clear"), 0u);
    EXPECT_EQ(device.count("Effect.Begin"), 0u);
    EXPECT_EQ(device.count("BeginScene"), 1u);
    EXPECT_EQ(device.count("EndScene"), 1u);
    EXPECT_GE(device.count("DrawPrimitiveUP"), 1u);  // the text
    // The targets are made even though no pass ran.
    EXPECT_FALSE(targets().mustCreate);
}

TEST_F(EffectPathTest, ADeviceResetMakesTheTargetsAgainAndReloadsTheEffects) {
    ASSERT_TRUE(createDevice(*engine).ok());
    renderFrame(*engine);
    renderFrame(*engine);
    ASSERT_EQ(targetTextures(device), 7u);
    ASSERT_EQ(effectSlot(*engine, kEffectSlot3D)->loads, 1u);
    // The device is lost at a present and reset at the next frame.
    device.loseOnNextPresent();
    EXPECT_FALSE(renderAndPresent(*engine));
    EXPECT_TRUE(targets().mustCreate);
    EXPECT_EQ(targets().colour[5], nullptr);
    EXPECT_EQ(targets().shadowMap, nullptr);
    EXPECT_EQ(effectSlot(*engine, kEffectSlot3D)->effect, nullptr);
    EXPECT_FALSE(renderAndPresent(*engine));  // the reset
    device.clearCalls();
    EXPECT_TRUE(renderAndPresent(*engine));
    EXPECT_EQ(targetTextures(device), 7u);
    EXPECT_EQ(device.count("CreateDepthStencilSurface"), 2u);
    EXPECT_EQ(effectSlot(*engine, kEffectSlot3D)->loads, 2u);
    EXPECT_EQ(effectSlot(*engine, kEffectSlot2D)->loads, 2u);
    // The frame after the reset draws into the new targets.
    const std::vector<std::string> s = script();
    ASSERT_GE(s.size(), 1u);
    EXPECT_EQ(s.front(), "RT:shadow");
    EXPECT_EQ(std::count(s.begin(), s.end(), "RT:back"), 1);
    EXPECT_TRUE(messages.shown.empty());
}

struct BrokenEffectTest : EffectPathTest {
    std::filesystem::path data = test::makeTempFolder("effect-path-broken");
    // The base constructor has already pointed the engine at the shipped folder, so this one has
    // to override it before the first frame loads an effect. The file's pass names a program that
    // the text does not contain.
    BrokenEffectTest() {
        test::writeFile(data / "System" / "HLSL_3D.fx", "QVFX 1\ntechnique ShadowMapTex\n  pass P0\n    program Nowhere Nothing\n");
        st().dataFolder = data.string();
    }
};

TEST_F(BrokenEffectTest, ABrokenHlsl3DShowsItsBoxOncePerReleaseAndTheFrameIsFixedFunction) {
    for (int f = 0; f < 3; ++f) renderFrame(*engine);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_NE(messages.shown[0].find("HLSL_3D.fx"), std::string::npos) << messages.shown[0];
    const std::vector<std::string> brokenFrame = device.names();

    // The same frames with the effect path off.
    device.clearCalls();
    st().useEffects = false;
    renderFrame(*engine);
    const std::vector<std::string> plainFrame = device.names();
    EXPECT_EQ(device.count("SetRenderTarget"), 0u);
    EXPECT_EQ(device.count("Effect.Begin"), 0u);
    ASSERT_FALSE(plainFrame.empty());
    // The last of the broken frames is the plain frame.
    ASSERT_GE(brokenFrame.size(), plainFrame.size());
    EXPECT_EQ(std::vector<std::string>(brokenFrame.end() - plainFrame.size(), brokenFrame.end()), plainFrame);

    // A lost device releases the effects: the next frame tries again and says so again, once.
    ASSERT_TRUE(createDevice(*engine).ok());
    st().useEffects = true;
    device.loseOnNextPresent();
    renderAndPresent(*engine);
    for (int f = 0; f < 3; ++f) renderAndPresent(*engine);
    EXPECT_EQ(messages.shown.size(), 2u);
}

// Old content's System folder holds the original's HLSL files: the runtime's own texts stand in for
// them, without a box, and the frame goes through the whole path as with our own files.
TEST_F(EffectPathTest, HlslCopiesFromOldContentAreReplacedByTheBuiltInEffects) {
    // A runtime without the HLSL translator keeps the slot's own effect for such files.
    engine->platform().shaders = nullptr;
    for (int f = 0; f < 2; ++f) renderFrame(*engine);
    const std::vector<std::string> ownFiles = script();
    ASSERT_FALSE(ownFiles.empty());

    const std::filesystem::path data = test::makeTempFolder("effect-path-hlsl");
    const std::string hlsl = "float4x4 WVProj;\ntechnique ShadowMapTex { pass P0 { VertexShader = compile vs_2_0 VS(); } }\n";
    test::writeFile(data / "System" / "HLSL_3D.fx", hlsl);
    test::writeFile(data / "System" / "HLSL_2D.fx", hlsl);
    device.clearCalls();
    releaseEffects(*engine);
    st().dataFolder = data.string();
    for (int f = 0; f < 2; ++f) renderFrame(*engine);
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(script(), ownFiles);
    for (int slot : {kEffectSlot2D, kEffectSlot3D}) {
        ASSERT_NE(effectSlot(*engine, slot), nullptr);
        EXPECT_TRUE(effectSlot(*engine, slot)->builtIn) << slot;
    }
}

TEST_F(EffectPathTest, WithThePathOffNothingOfItRuns) {
    st().useEffects = false;
    for (int f = 0; f < 2; ++f) renderFrame(*engine);
    EXPECT_EQ(device.count("SetRenderTarget"), 0u);
    EXPECT_EQ(targetTextures(device), 0u);
    EXPECT_EQ(device.count("GetRenderTarget"), 0u);
    // This covers the parameter settings as well as the techniques, as the recorder puts "Effect."
    // before them all.
    for (const std::string& name : device.names()) EXPECT_NE(name.rfind("Effect.", 0), 0u) << name;
    EXPECT_EQ(effectSlot(*engine, kEffectSlot3D)->loads, 0u);
    EXPECT_EQ(st().effectPath, nullptr);
}

}  // namespace
}  // namespace qv

namespace qv {
namespace {

// Binary mode keeps line ends as they are in the file. A file that cannot be opened gives an empty
// string and no error here.
std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The System folder's effects offer what the pipeline and the 2D pass address by name, with the types
// they are set with.
TEST(ShippedEffects, TheSystemEffectsDeclareThePipelinesNames) {
    gfx::EffectFile file;
    const std::string path3D = std::string(QV_SOURCE_DIR) + "/Data/System/HLSL_3D.fx";
    Result read = gfx::readEffectFile(readText(path3D), path3D, file);
    ASSERT_TRUE(read.ok()) << read.message;
    std::vector<std::string> techniques;
    for (const auto& t : file.techniques) techniques.push_back(t.name);
    EXPECT_EQ(techniques, (std::vector<std::string>{"ShadowMapTex", "ShadowMapDraw", "DepthOfFieldTex", "SpecularDraw",
                                                    "BloomDraw", "RenderBlend"}));
    for (const auto& t : file.techniques)
        for (const auto& p : t.passes) EXPECT_GE(p.vertexBlock, 0) << t.name << " draws with the fixed-function program";
    using gfx::ParameterType;
    const std::map<std::string, ParameterType> wanted = {
        {"World", ParameterType::Matrix},     {"WView", ParameterType::Matrix},      {"WVProj", ParameterType::Matrix},
        {"Ambient", ParameterType::Vector},   {"vLightDir", ParameterType::Vector},  {"LightVProj", ParameterType::Matrix},
        {"LightColor", ParameterType::Vector}, {"ShadowTex", ParameterType::Texture}, {"Margin", ParameterType::Float},
        {"bTex", ParameterType::Bool},        {"g_fTime", ParameterType::Float},     {"bBloom", ParameterType::Bool},
        {"Tex1", ParameterType::Texture},     {"Tex2", ParameterType::Texture},      {"Tex3", ParameterType::Texture}};
    std::map<std::string, ParameterType> declared;
    for (const auto& p : file.parameters) declared[p.name] = p.type;
    for (const auto& [name, type] : wanted) {
        ASSERT_TRUE(declared.count(name)) << name;
        EXPECT_EQ(declared[name], type) << name;
    }

    const std::string path2D = std::string(QV_SOURCE_DIR) + "/Data/System/HLSL_2D.fx";
    read = gfx::readEffectFile(readText(path2D), path2D, file);
    ASSERT_TRUE(read.ok()) << read.message;
    ASSERT_GE(file.techniques.size(), 1u);
    ASSERT_EQ(file.parameters.size(), 1u);
    EXPECT_EQ(file.parameters[0].name, "g_fTime");
}

}  // namespace
}  // namespace qv
