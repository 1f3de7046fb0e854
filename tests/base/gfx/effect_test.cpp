// The effect layer: the file reader's refusals, the calls an effect makes on a recording device, and
// headless pictures drawn through effect passes.
#include <gtest/gtest.h>

#include <string>

#include "tests/platform/gfx/gl_fixture.h"
#include "base/math/d3dx_math.h"
#include "base/gfx/effect.h"
#include "base/fs/path_resolver.h"
#include "base/gfx/effect_file.h"
#include "base/gfx/recording_device.h"
#include "render/effect_slots.h"

using namespace qv;
using namespace qv::gfx;

namespace {

// A small effect: a colour from a vector parameter times a texture parameter, over pre-transformed
// vertices; a second technique of two passes that set states and draw with the fixed-function program.
const std::string kTinted = R"(QVFX 1
// tinted quads
parameter float4 Tint = 1 1 1 1
parameter texture Picture filter=point address=clamp
parameter float4x4 Bones[4]
parameter float Scale = 2.5
parameter bool UsePicture = TRUE
parameter float4x4 Start = 2 0 0 0 0 2 0 0 0 0 2 0 1 2 3 1

common
vec4 tinted(vec4 c) { return c * Tint; }
end

vertex Screen
out vec2 vTex;
void main() {
    gl_Position = qv_ClipFromPixels(qv_Position);
    vTex = qv_TexCoord0;
}
end

fragment Colour
in vec2 vTex;
void main() {
    vec4 t = UsePicture ? texture(Picture, vTex) : vec4(1.0);
    qv_FragColor = tinted(t);
}
end

technique Tinted
    pass P0
        program Screen Colour
        state CullMode = None
        state ZEnable = FALSE
    end
end

technique StatesOnly
    pass First
        state AlphaBlendEnable = TRUE
        state SrcBlend = SrcAlpha
    end
    pass Second
        state DestBlend = InvSrcAlpha
        state ZFunc = Always
    end
end
)";

// Feeds the reader a text it must refuse and hands back the error it filled in. The check is an
// EXPECT because a fatal ASSERT cannot be used in a function that returns a value. The name
// test.fx is the one the fault table looks for in front of the line number.
EffectError readError(const std::string& text) {
    EffectFile file;
    EffectError error;
    EXPECT_FALSE(readEffectFile(text, "test.fx", file, &error));
    return error;
}

// Reads kTinted once and compares the parsed tables with the text. The size checks are ASSERTs
// wherever an index follows, so a short list ends the test instead of being read past its end.
TEST(EffectFile, AWellFormedFileReadsBackWhatItDeclares) {
    EffectFile f;
    EffectError error;
    ASSERT_TRUE(readEffectFile(kTinted, "tinted.fx", f, &error)) << error.text;
    ASSERT_EQ(f.parameters.size(), 6u);
    EXPECT_EQ(f.parameters[0].type, ParameterType::Vector);
    EXPECT_EQ(f.parameters[0].initial, (std::vector<float>{1, 1, 1, 1}));
    EXPECT_EQ(f.parameters[1].type, ParameterType::Texture);
    EXPECT_EQ(f.parameters[1].sampler.minFilter, std::uint32_t(FilterPoint));
    EXPECT_EQ(f.parameters[1].sampler.addressU, std::uint32_t(AddressClamp));
    EXPECT_EQ(f.parameters[2].elements, 4u);
    // A bool parameter keeps its start value as a single number, so TRUE reads back as 1.
    EXPECT_EQ(f.parameters[4].initial, (std::vector<float>{1}));
    ASSERT_EQ(f.parameters[5].initial.size(), 16u);
    // Matrices are stored row by row: element 13 is row 3, column 1 (3 * 4 + 1), the 2 in the last
    // row "1 2 3 1".
    EXPECT_EQ(f.parameters[5].initial[13], 2.0f);
    ASSERT_EQ(f.techniques.size(), 2u);
    ASSERT_EQ(f.techniques[1].passes.size(), 2u);
    // A pass without a program line has no block to point at, which the reader marks with index
    // -1.
    EXPECT_EQ(f.techniques[1].passes[0].vertexBlock, -1);
    ASSERT_EQ(f.techniques[1].passes[1].states.size(), 2u);
    // State names and their values are already resolved to enum numbers by the reader, in the
    // order the pass lists them.
    EXPECT_EQ(f.techniques[1].passes[1].states[0].state, RenderState::DestBlend);
    EXPECT_EQ(f.techniques[1].passes[1].states[0].value, std::uint32_t(BlendInvSrcAlpha));
    EXPECT_EQ(f.techniques[1].passes[1].states[1].value, std::uint32_t(CmpAlways));
    // Code keeps its lines, and knows where they were.
    ASSERT_EQ(f.blocks.size(), 3u);
    EXPECT_EQ(f.blocks[0].firstLine, 11);
    // Blocks keep file order: common, vertex, fragment.
    EXPECT_NE(f.blocks[2].code.find("qv_FragColor = tinted(t);"), std::string::npos);
}

TEST(EffectFile, EachFaultIsNamedWithItsLine) {
    const std::string head = "QVFX 1\n";
    const std::string pass = "technique T\npass P\nend\nend\n";
    // The line is the one the message must name, counted from 1; says is a fragment of the
    // message, not the whole of it.
    struct Case {
        std::string text;
        int line;
        const char* says;
    };
    const Case cases[] = {
        {"QVFX 2\n" + pass, 1, "version 2"},
        {head + "parameter float3 x\n" + pass, 2, "not a parameter type"},
        {head + "parameter float x\nparameter float x\n" + pass, 3, "declared twice"},
        {head + "parameter float4x4 m[0]\n" + pass, 2, "bound"},
        {head + "parameter float4x4 m[257]\n" + pass, 2, "bound"},
        {head + "parameter float qv_x\n" + pass, 2, "reserved"},
        {head + "parameter float4 v = 1 2 3\n" + pass, 2, "4 numbers"},
        {head + "parameter float f = nan\n" + pass, 2, "not a number"},
        {head + "vertex V\nvoid main() {}\n", 2, "no \"end\""},
        {head + "technique T\npass P\nprogram V F\nend\nend\n", 4, "no vertex block V"},
        {head + "technique T\npass P\nstate FogEnable = TRUE\nend\nend\n", 4, "cannot set"},
        {head + "technique T\npass P\nstate CullMode = Sideways\nend\nend\n", 4, "not a value of CullMode"},
        {head + "technique T\nend\n", 3, "has no pass"},
        {head + "technique T\npass P\n", 3, "pass P has no \"end\""},
        {head + "technique T\npass P\nend\n", 2, "technique T has no \"end\""},
        {head + "parameter float x\n", 2, "no technique"},
        {head + "shader x\n" + pass, 2, "unknown line"},
        {head + pass + pass, 6, "declared twice"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const EffectError e = readError(c.text);
        EXPECT_EQ(e.kind, EffectFailure::Syntax);
        EXPECT_NE(e.text.find("test.fx(" + std::to_string(c.line) + "): "), std::string::npos) << e.text;
        EXPECT_NE(e.text.find(c.says), std::string::npos) << e.text;
    }
}

// Text in another format gets its own failure kind, apart from Syntax, so a caller can tell a file
// that is not of this format from a faulty one that is.
TEST(EffectFile, FilesOfOtherFormatsAreRecognisedAsForeign) {
    // HLSL effect source also has techniques and passes, but it lacks the QVFX line at the top.
    // The message names the format it was taken for.
    const std::string hlsl =
        "float4x4 matWorld[32];\nfloat4x4 mViewProj;\ntechnique BoneRender\n{\n  pass P0\n  {\n    VertexShader = "
        "compile vs_2_0 VS();\n  }\n}\n";
    EffectError e = readError(hlsl);
    EXPECT_EQ(e.kind, EffectFailure::ForeignFormat);
    EXPECT_NE(e.text.find("HLSL"), std::string::npos);
    // Near misses of the first line: nothing at all, the word without a version, the version
    // without a space before it, and the start of a PNG file.
    for (const std::string& text : {std::string(), std::string("QVFX"), std::string("QVFX1\n"), std::string("\x89PNG\r\n")}) {
        e = readError(text);
        EXPECT_EQ(e.kind, EffectFailure::ForeignFormat) << text;
    }
    // A UTF-8 byte order mark in front and a CRLF line end do not hide the format.
    EXPECT_TRUE(isEffectFormat("\xEF\xBB\xBFQVFX 1\r\n"));
    EXPECT_FALSE(isEffectFormat(hlsl));
}

// Gives each test a fresh recording device and an effect built from kTinted, and checks afterwards
// that nothing is left alive. A test that releases the effect itself must set the pointer to null,
// or TearDown would release it a second time.
struct RecordedEffect : ::testing::Test {
    RecordingDevice device;
    Effect* effect = nullptr;
    void SetUp() override {
        EffectError error;
        effect = CreateEffectFromText(device, kTinted, "tinted.fx", &error);
        // A fatal failure in SetUp keeps the test body from running with a null effect.
        ASSERT_NE(effect, nullptr) << error.text;
    }
    void TearDown() override {
        if (effect) effect->Release();
        // A bound program counts as a live resource even after its effect has gone, so it is
        // unbound before the count is taken.
        device.SetShaderProgram(nullptr, nullptr);
        EXPECT_EQ(device.liveResources(), 2) << "only the back buffer and its depth surface stay";
    }
};

// Follows values from the setters into GetValue and into the device's call log, and shows that a
// refused setter changes neither.
TEST_F(RecordedEffect, ParametersAreSetThroughTheirHandlesWithinTheirTypesAndBounds) {
    const ParameterHandle bones = effect->GetParameterByName("Bones"), tint = effect->GetParameterByName("Tint");
    ASSERT_TRUE(bones && tint);
    // An unknown name gives a handle that tests false; it is not an error by itself.
    EXPECT_FALSE(effect->GetParameterByName("Missing"));
    ParameterInfo info;
    ASSERT_TRUE(effect->GetParameterInfo(bones, info));
    EXPECT_EQ(info.name, "Bones");
    EXPECT_EQ(info.elements, 4u);

    Matrix m[5];
    // Each matrix moves x by its own index, so a value read back tells which matrix it came from.
    for (int i = 0; i < 5; ++i) m[i] = MatrixTranslation(float(i), 0, 0);
    EXPECT_FALSE(effect->SetMatrixArray(bones, m, 5));  // past the bound: nothing is written
    float values[64] = {};
    ASSERT_EQ(effect->GetValue(bones, values, 64), 64u);
    // Float 16 * 3 + 12 = 60 is the x translation of the last matrix. A write cut off at the bound
    // would have left 3 here instead of the identity's 0.
    EXPECT_EQ(values[16 * 3 + 12], 0.0f);
    EXPECT_EQ(values[16 * 3 + 15], 1.0f);  // still the identity
    EXPECT_TRUE(effect->SetMatrixArray(bones, m, 4));
    effect->GetValue(bones, values, 64);
    EXPECT_EQ(values[16 * 3 + 12], 3.0f);
    // A value of another type, or an invalid handle, is refused.
    EXPECT_FALSE(effect->SetFloat(tint, 1.0f));
    EXPECT_FALSE(effect->SetVector(ParameterHandle{}, Vec4{}));
    EXPECT_TRUE(effect->SetVector(tint, Vec4{0.5f, 0.25f, 1, 1}));
    // A matrix starts as the identity, or as the file's start value.
    ASSERT_EQ(effect->GetValue(effect->GetParameterByName("Start"), values, 64), 16u);
    EXPECT_EQ(values[0], 2.0f);
    EXPECT_EQ(values[13], 2.0f);

    // The log flattens the array into one list of numbers, 4 matrices * 16 = 64, and keeps the
    // parameter's name as the record's text.
    const CallRecord* set = device.last("Effect.SetMatrixArray");
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->text, "Bones");
    ASSERT_EQ(set->args.size(), 64u);
    // Number 16 * 2 + 12 = 44 is the x translation of matrix 2.
    EXPECT_EQ(set->args[16 * 2 + 12], 2.0);
    EXPECT_EQ(device.count("Effect.SetMatrixArray"), 1u);  // the refused call is not recorded
}

// Walks one effect through Begin, BeginPass, EndPass and End around two draws, then checks the
// device state afterwards, the values each draw saw and the order of the logged calls.
TEST_F(RecordedEffect, APassSetsItsStatesAndProgramAndEndGivesThemBack) {
    // CullCW is neither the device default (CullCCW) nor the pass's None, so finding it after End
    // proves the earlier value was restored and not merely reset to the default.
    device.SetRenderState(RenderState::CullMode, CullCW);
    ASSERT_TRUE(effect->SetTechnique(effect->GetTechniqueByName("Tinted")));
    effect->SetVector(effect->GetParameterByName("Tint"), Vec4{0, 1, 0, 1});
    std::uint32_t passes = 0;
    // With flags 0 Begin saves the device state, and End brings it back.
    ASSERT_TRUE(effect->Begin(&passes, 0));
    EXPECT_EQ(passes, 1u);
    EXPECT_FALSE(effect->SetTechnique(effect->GetTechnique(1)));  // not between Begin and End
    // Tinted has a single pass, so index 1 is already out of range.
    EXPECT_FALSE(effect->BeginPass(1));
    ASSERT_TRUE(effect->BeginPass(0));
    EXPECT_NE(device.GetShaderProgram(), nullptr);
    EXPECT_EQ(device.GetRenderState(RenderState::CullMode), std::uint32_t(CullNone));
    device.DrawPrimitive(PrimitiveType::TriangleList, 0, 1);
    // A parameter changed inside the pass reaches the next draw without any further call on the
    // effect.
    effect->SetVector(effect->GetParameterByName("Tint"), Vec4{1, 0, 0, 1});
    device.DrawPrimitive(PrimitiveType::TriangleList, 0, 1);
    effect->EndPass();
    effect->End();
    EXPECT_EQ(device.GetShaderProgram(), nullptr);
    EXPECT_EQ(device.GetRenderState(RenderState::CullMode), std::uint32_t(CullCW));
    // The pass had set ZEnable to FALSE; the device default is back.
    EXPECT_EQ(device.GetRenderState(RenderState::ZEnable), std::uint32_t(ZbTrue));

    // Each draw saw the values in force when it was made.
    const auto draws = device.named("DrawPrimitive");
    ASSERT_EQ(draws.size(), 2u);
    // Parameter values lie one after another in declaration order, so Tint fills the first four
    // floats.
    ASSERT_GE(draws[0]->programValues.size(), 4u);
    EXPECT_EQ(draws[0]->programValues[1], 1.0f);  // Tint is the first parameter: green
    EXPECT_EQ(draws[1]->programValues[0], 1.0f);  // then red
    EXPECT_NE(draws[0]->state->program, nullptr);
    const std::vector<std::string> order = device.names();
    std::vector<std::string> effectCalls;
    // Searching backwards from position 0 can match only at the start of the name, so this keeps
    // the effect's own calls and drops state changes and draws.
    for (const std::string& n : order)
        if (n.rfind("Effect.", 0) == 0) effectCalls.push_back(n);
    // The refused SetTechnique and BeginPass(1) are missing here: like refused setters, they leave
    // no record.
    EXPECT_EQ(effectCalls, (std::vector<std::string>{"Effect.SetTechnique", "Effect.SetVector", "Effect.Begin",
                                                     "Effect.BeginPass", "Effect.SetVector", "Effect.EndPass",
                                                     "Effect.End"}));
}

// Runs both passes of StatesOnly with the flag that skips saving, so what the passes set is still
// on the device after End.
TEST_F(RecordedEffect, PassesWithoutAProgramDrawFixedFunctionAndDoNotSaveStateKeepsTheirStates) {
    ASSERT_TRUE(effect->SetTechnique(effect->GetTechniqueByName("StatesOnly")));
    std::uint32_t passes = 0;
    ASSERT_TRUE(effect->Begin(&passes, kEffectDoNotSaveState));
    ASSERT_EQ(passes, 2u);
    for (std::uint32_t p = 0; p < passes; ++p) {
        ASSERT_TRUE(effect->BeginPass(p));
        EXPECT_EQ(device.GetShaderProgram(), nullptr);
        effect->EndPass();
    }
    effect->End();
    // Set by the first pass and untouched by the second, so it outlives EndPass, the next pass and
    // End.
    EXPECT_EQ(device.GetRenderState(RenderState::AlphaBlendEnable), 1u);
    // The device default is CmpLessEqual, so this value can only come from the second pass.
    EXPECT_EQ(device.GetRenderState(RenderState::ZFunc), std::uint32_t(CmpAlways));
}

// Traces the texture's reference count: the effect takes its own reference in SetTexture and gives
// it up when it is released, even while its pass is still bound on the device.
TEST_F(RecordedEffect, TexturesAreHeldWhileSetAndLetGoWithTheEffect) {
    Texture* t = device.CreateTexture(4, 4, 1, Format::A8R8G8B8, false);
    ASSERT_NE(t, nullptr);
    // Counted while the test still holds its own reference, so the same number after t->Release()
    // means that the effect keeps the texture alive.
    const long before = device.liveResources();
    ASSERT_TRUE(effect->SetTexture(effect->GetParameterByName("Picture"), t));
    EXPECT_EQ(effect->GetTexture(effect->GetParameterByName("Picture")), t);
    t->Release();
    EXPECT_EQ(device.liveResources(), before);  // the effect's reference keeps it
    // Bound in a pass, then the effect goes: the device's binding keeps the values, not the texture.
    effect->Begin(nullptr, 0);
    effect->BeginPass(0);
    effect->Release();
    // Tells TearDown that the effect is already released.
    effect = nullptr;
    EXPECT_EQ(device.liveResources(), before - 1);  // the texture is gone, the bound program stays
    ASSERT_NE(device.state().programValues, nullptr);
    // The slot is cleared in the values the device still holds, so a later draw cannot reach the
    // freed texture.
    EXPECT_EQ(device.state().programValues->textures[0], nullptr);
}

// Creation fails as a whole when a program does not build: no effect is returned, and the device's
// text is passed on behind the file, technique and pass names.
TEST(EffectCreation, ProgramsThatDoNotBuildGiveTheirCompilerText) {
    RecordingDevice device;
    // The device now refuses to build programs and reports this text as the reason, so no GL
    // compiler is needed.
    device.failShaderPrograms("0:17(5): error: syntax error, unexpected IDENTIFIER");
    EffectError error;
    EXPECT_EQ(CreateEffectFromText(device, kTinted, "tinted.fx", &error), nullptr);
    EXPECT_EQ(error.kind, EffectFailure::Compile);
    EXPECT_NE(error.text.find("tinted.fx: technique Tinted pass P0"), std::string::npos);
    EXPECT_NE(error.text.find("syntax error"), std::string::npos);
    // The failed creation leaves nothing behind but the back buffer and the depth surface.
    EXPECT_EQ(device.liveResources(), 2);
    EXPECT_EQ(CreateEffectFromFile(device, "/no/such/folder/x.fx", &error), nullptr);
    // The same error object is used again; its kind must change from Compile to Unreadable.
    EXPECT_EQ(error.kind, EffectFailure::Unreadable);
}

// --- pictures ---

struct TVertex {
    // The position is already in pixels, with rhw 1. The field order has to match the vertex
    // format set in quad(): position, diffuse colour, one pair of texture coordinates.
    float x, y, z, rhw;
    Color c;
    float u, v;
};

// Draws real pictures through the device of the GL fixture, so the tests can compare pixels
// instead of logged calls.
class GlEffect : public qv::gfx::testing::GlTest {
protected:
    // Draws a rectangle as a fan of two triangles, corners 0-1-2 and 0-2-3, with texture
    // coordinates running from 0 to 1 across it. The vertices are white so that a fixed-function
    // draw shows the texture's own colours.
    void quad(float x0, float y0, float x1, float y1) {
        const TVertex q[4] = {{x0, y0, 0.5f, 1, 0xFFFFFFFF, 0, 0}, {x1, y0, 0.5f, 1, 0xFFFFFFFF, 1, 0},
                              {x1, y1, 0.5f, 1, 0xFFFFFFFF, 1, 1}, {x0, y1, 0.5f, 1, 0xFFFFFFFF, 0, 1}};
        dev->SetFVF(FvfXyzrhw | FvfDiffuse | FvfTex1);
        dev->DrawPrimitiveUP(PrimitiveType::TriangleFan, 2, q, sizeof(TVertex));
    }
};

// Draws the upper and the lower half of the picture with different tints in the same pass, then a
// small fixed-function quad, and checks one pixel for each outcome.
TEST_F(GlEffect, APassDrawsWithItsProgramAndParameters) {
    EffectError error;
    Effect* e = CreateEffectFromText(*dev, kTinted, "tinted.fx", &error);
    ASSERT_NE(e, nullptr) << error.text;
    // A 2 x 1 picture: red on the left, blue on the right.
    Texture* t = dev->CreateTexture(2, 1, 1, Format::A8R8G8B8, false);
    ASSERT_NE(t, nullptr);
    LockedRect r;
    ASSERT_TRUE(t->LockRect(0, r));
    // Pixels are written as alpha, red, green, blue from the top byte down. With a single row the
    // pitch is not needed.
    static_cast<std::uint32_t*>(r.bits)[0] = 0xFFFF0000u;
    static_cast<std::uint32_t*>(r.bits)[1] = 0xFF0000FFu;
    t->UnlockRect(0);
    e->SetTexture(e->GetParameterByName("Picture"), t);
    e->SetVector(e->GetParameterByName("Tint"), Vec4{1, 1, 1, 1});
    std::uint32_t passes = 0;
    e->Begin(&passes, 0);
    e->BeginPass(0);
    quad(0, 0, 64, 32);
    e->SetVector(e->GetParameterByName("Tint"), Vec4{0, 1, 1, 1});  // the next draw sees it
    quad(0, 32, 64, 64);
    e->EndPass();
    e->End();
    // After the pass the fixed-function program draws again.
    const TVertex green[4] = {{0, 0, 0.5f, 1, 0xFF00FF00, 0, 0}, {8, 0, 0.5f, 1, 0xFF00FF00, 0, 0},
                              {8, 8, 0.5f, 1, 0xFF00FF00, 0, 0}, {0, 8, 0.5f, 1, 0xFF00FF00, 0, 0}};
    // With stage 0 empty the quad shows its vertex colour alone. The vertex format is still the
    // one quad() set.
    dev->SetTexture(0, nullptr);
    dev->DrawPrimitiveUP(PrimitiveType::TriangleFan, 2, green, sizeof(TVertex));
    finish();
    EXPECT_TRUE(near(4, 4, {0, 255, 0}));
    // Pixel 16 of 64 gives u of about 0.25, in the left texel; pixel 48 gives about 0.75, in the
    // right one. Point filtering keeps the two from mixing.
    EXPECT_TRUE(near(16, 16, {255, 0, 0}));
    EXPECT_TRUE(near(48, 16, {0, 0, 255}));
    EXPECT_TRUE(near(16, 48, {0, 0, 0}));  // red x (0, 1, 1)
    EXPECT_TRUE(near(48, 48, {0, 0, 255}));
    t->Release();
    e->Release();
}

// Reading a texture while drawing into it is undefined in OpenGL, so the effect must supply white
// in its place. The colours are chosen so that each outcome looks different.
TEST_F(GlEffect, ATextureParameterDrawnIntoReadsAsWhite) {
    EffectError error;
    Effect* e = CreateEffectFromText(*dev, kTinted, "tinted.fx", &error);
    ASSERT_NE(e, nullptr) << error.text;
    Texture* target = dev->CreateTexture(64, 64, 1, Format::A8R8G8B8, true);
    ASSERT_NE(target, nullptr);
    // GetSurfaceLevel and GetRenderTarget both hand out a reference, released at the end. The back
    // buffer is kept so that it can be bound again.
    Surface* surface = target->GetSurfaceLevel(0);
    Surface* back = dev->GetRenderTarget(0);
    dev->SetRenderTarget(0, surface);
    // Blue marks what the quad does not cover. Had the pass read the target itself, blue times the
    // red tint would give black rather than red.
    dev->Clear(ClearTarget, argb(255, 0, 0, 255), 1.0f, 0);
    // The pass reads the target it draws into: white, tinted red, instead of an undefined feedback.
    e->SetTexture(e->GetParameterByName("Picture"), target);
    e->SetVector(e->GetParameterByName("Tint"), Vec4{1, 0, 0, 1});
    e->Begin(nullptr, 0);
    e->BeginPass(0);
    quad(0, 0, 32, 64);
    e->EndPass();
    e->End();
    // The target on the back buffer, through the fixed-function program.
    dev->SetRenderTarget(0, back);
    // The target may be read here because the back buffer has taken its place as the render
    // target.
    dev->SetTexture(0, target);
    quad(0, 0, 64, 64);
    dev->SetTexture(0, nullptr);
    finish();
    EXPECT_TRUE(near(16, 32, {255, 0, 0}));
    EXPECT_TRUE(near(48, 32, {0, 0, 255}));
    back->Release();
    surface->Release();
    target->Release();
    e->Release();
}

// Breaks one line of the fragment code and expects the compiler's message to come back with the
// technique, the pass, the stage and the line of the effect file.
TEST_F(GlEffect, GlslThatDoesNotCompileGivesTheCompilerTextWithItsFileLine) {
    std::string broken = kTinted;
    // Must match the line in kTinted exactly, indentation included: if it is not found, replace()
    // throws.
    const std::string good = "    qv_FragColor = tinted(t);";
    // The new text stays on one line, so the line numbers do not shift.
    broken.replace(broken.find(good), good.size(), "    qv_FragColor = tinted(t) +;");
    EffectError error;
    EXPECT_EQ(CreateEffectFromText(*dev, broken, "broken.fx", &error), nullptr);
    EXPECT_EQ(error.kind, EffectFailure::Compile);
    EXPECT_NE(error.text.find("broken.fx: technique Tinted pass P0"), std::string::npos) << error.text;
    EXPECT_NE(error.text.find("fragment"), std::string::npos) << error.text;
    EXPECT_NE(error.text.find(":26("), std::string::npos) << error.text;  // the line in the file
    dev->EndScene();
}

// Builds the effect text of every slot that has one on the GL device, then compares it with the
// file of the same slot in the Data folder, so the two copies cannot drift apart.
TEST_F(GlEffect, TheRuntimesOwnEffectsBuildAndTheShippedFilesAreThem) {
    int built = 0;
    for (int slot = 0; slot < kEffectSlotCount; ++slot) {
        const std::string_view text = builtInEffectText(slot);
        // A slot without built-in text has nothing to build or compare.
        if (text.empty()) continue;
        SCOPED_TRACE(slot);
        EffectError error;
        Effect* e = CreateEffectFromText(*dev, text, effectSlotFile(slot), &error);
        ASSERT_NE(e, nullptr) << error.text;
        e->Release();
        ++built;
        std::string file(effectSlotFile(slot));
        // Slot file names may use backslashes, while the path built below uses forward slashes.
        for (char& c : file)
            if (c == '\\') c = '/';
        std::string shipped;
        ASSERT_TRUE(readContentFile(std::string(QV_BIN_DIR) + "/Data/" + file, shipped));
        EXPECT_EQ(shipped, text);
    }
    // Without this the test would pass if every slot were empty.
    EXPECT_GE(built, 1);
    dev->EndScene();
}

}  // namespace
