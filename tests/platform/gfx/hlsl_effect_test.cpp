// Effect files in the Direct3D 9 syntax: what the reader takes, what it refuses (and where), and the
// programs the translator makes from them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "base/gfx/effect_file.h"
#include "base/gfx/hlsl_effect.h"
#include "platform/gfx/glslang_translator.h"
#include "tests/platform/gfx/gl_fixture.h"
#include "tests/support/temp_folder.h"

namespace qv::gfx {
namespace {

namespace fs = std::filesystem;

constexpr const char* kScene = R"(// a small scene effect
#define BIAS 0.25
float4x4 WVProj : WORLDVIEWPROJECTION < string UIName = "wvp"; >;
float3 Tint = {1.0, 0.5, BIAS};
bool bTex = true;
texture Tex1;
sampler Samp = sampler_state { Texture = <Tex1>; MinFilter = Point; MagFilter = Point; AddressU = Clamp; AddressV = Mirror; };
struct VOut { float4 pos : POSITION; float2 uv : TEXCOORD0; float4 colour : COLOR0; };
VOut VS(float4 pos : POSITION, float2 uv : TEXCOORD0) {
    VOut o;
    o.pos = mul(pos, WVProj);
    o.uv = uv;
    o.colour = float4(Tint, 1);
    return o;
}
float4 PS(float2 uv : TEXCOORD0, float4 colour : COLOR0) : COLOR0 {
    float4 c = colour;
    [unroll] for (int i = 0; i < 3; i++) c.a *= 0.9;
    for (int k = 4; k > 0; k -= 2) c.r += 0.01;
    if (bTex) c *= tex2D(Samp, uv);
    return c;
}
technique Draw {
    pass P0 {
        ZEnable = FALSE;
        CullMode = CCW;
        SrcBlend = SrcAlpha;
        VertexShader = compile vs_2_0 VS();
        PixelShader = compile ps_2_0 PS();
    }
}
)";

// Each test gets a fresh object, and so its own folder and an empty cache. The folder must stay
// declared before the translator, because members are initialised in that order and the cache path
// is built from it.
struct HlslEffectTest : ::testing::Test {
    fs::path folder = test::makeTempFolder("hlsl-effect");
    GlslangTranslator translator{(folder / "cache").string()};

    // Writes the text to disk and translates it under the same path. The default name is why the
    // expected messages begin with "Test.fx(", and the folder is where includes are looked for.
    // The temporary stream closes at the end of its statement, so the file is complete before the
    // translation starts.
    Result translate(const std::string& text, EffectFile& out, const std::string& name = "Test.fx") {
        const fs::path path = folder / name;
        std::ofstream(path, std::ios::binary) << text;
        return translateHlslEffect(text, path.string(), translator, out);
    }
};

// Checks the reader alone, with no shader translation. The four parameters are WVProj, Tint, bTex
// and Tex1; the sampler goes into a list of its own and refers to its texture by name.
TEST_F(HlslEffectTest, ReadsParametersSamplersAndPassStates) {
    HlslEffectFile file;
    ASSERT_TRUE(readHlslEffectFile(kScene, "Scene.fx", {}, file).ok());
    ASSERT_EQ(file.parameters.size(), 4u);
    EXPECT_EQ(file.parameters[0].name, "WVProj");
    EXPECT_EQ(file.parameters[0].semantic, "WORLDVIEWPROJECTION");
    EXPECT_EQ(file.parameters[0].annotations, std::vector<std::string>{"string UIName = \"wvp\""});
    // The #define reaches the start value; a float3 fills the first three of its four floats.
    EXPECT_EQ(file.parameters[1].initial, (std::vector<float>{1.0f, 0.5f, 0.25f, 0.0f}));
    // A bool start value is kept as a float, so true reads back as 1.
    EXPECT_EQ(file.parameters[2].initial, std::vector<float>{1.0f});
    EXPECT_EQ(file.parameters[3].type, ParameterType::Texture);
    ASSERT_EQ(file.samplers.size(), 1u);
    EXPECT_EQ(file.samplers[0].texture, "Tex1");
    EXPECT_EQ(file.samplers[0].state.minFilter, std::uint32_t(FilterPoint));
    EXPECT_EQ(file.samplers[0].state.addressU, std::uint32_t(AddressClamp));
    EXPECT_EQ(file.samplers[0].state.addressV, std::uint32_t(AddressMirror));
    ASSERT_EQ(file.techniques.size(), 1u);
    const HlslPass& pass = file.techniques[0].passes[0];
    EXPECT_EQ(pass.vertex.entry, "VS");
    EXPECT_EQ(pass.pixel.profile, "ps_2_0");
    // Five assignments stand in the pass, but the two compile statements go to `vertex` and
    // `pixel`, leaving ZEnable, CullMode and SrcBlend in file order.
    ASSERT_EQ(pass.states.size(), 3u);
    EXPECT_EQ(pass.states[0].state, RenderState::ZEnable);
    EXPECT_EQ(pass.states[0].value, 0u);
    EXPECT_EQ(pass.states[1].value, std::uint32_t(CullCCW));
    // The code keeps its line numbers: the technique's lines are blank, the functions stay where they were.
    std::size_t vsLine = 0, line = 0;
    for (std::size_t at = 0; at < file.code.size(); ++at)
        if (file.code[at] == '\n') {
            ++line;
            if (file.code.compare(at + 1, 8, "VOut VS(") == 0) vsLine = line;
        }
    EXPECT_EQ(vsLine, 9u);  // line 9 of the file, after the #line line
    EXPECT_EQ(file.code.find("technique"), std::string::npos);
}

TEST_F(HlslEffectTest, TranslatesEachPassIntoAProgramThatReadsTheParametersByName) {
    EffectFile out;
    ASSERT_TRUE(translate(kScene, out).ok()) << translate(kScene, out).message;
    ASSERT_EQ(out.techniques.size(), 1u);
    const EffectFilePass& pass = out.techniques[0].passes[0];
    // The constant loops are unrolled: nothing of a loop reaches the device.
    EXPECT_EQ(pass.fragmentSource.find("for ("), std::string::npos);
    // Uniforms carry the effect's own names behind a prefix, qv_u_ for values and qv_s_ for
    // samplers, and these checks fix that naming.
    EXPECT_NE(pass.vertexSource.find("uniform mat4 qv_u_WVProj;"), std::string::npos);
    EXPECT_NE(pass.fragmentSource.find("uniform sampler2D qv_s_Samp;"), std::string::npos);
    ASSERT_EQ(out.samplers.size(), 1u);
    // A translated sampler holds an index into `parameters`, where the reader's result held the
    // texture's name.
    EXPECT_EQ(out.parameters[out.samplers[0].parameter].name, "Tex1");
    // A second translator over the same cache folder compiles nothing and gives the same programs.
    std::size_t cached = 0;
    for (const auto& e : fs::directory_iterator(folder / "cache")) cached += e.path().extension() == ".glsl";
    // One file for the vertex shader and one for the pixel shader of the only pass.
    EXPECT_EQ(cached, 2u);
    GlslangTranslator again{(folder / "cache").string()};
    EffectFile second;
    ASSERT_TRUE(translateHlslEffect(kScene, (folder / "Test.fx").string(), again, second).ok());
    EXPECT_EQ(second.techniques[0].passes[0].vertexSource, pass.vertexSource);
}

// Each case is a small effect with one thing that must be refused, and the message must contain
// the given words. The loop cases cover what cannot be unrolled: a step of 0, counting up from 10
// while i >= 0, a million turns, an index written in the body and a bound that depends on uv.
TEST_F(HlslEffectTest, RefusesWhatTheDeviceCannotRunNamingTheLine) {
    const std::string ps = "float4 PS(float2 uv : TEXCOORD0) : COLOR0 {\n";
    const std::string tech = "technique T { pass P { PixelShader = compile ps_2_0 PS(); } }\n";
    const struct {
        std::string text;
        const char* says;
    } kCases[] = {
        {ps + "return 1; }\ntechnique T { pass P { PixelShader = compile ps_4_0 PS(); } }\n", "Test.fx(3): shader model 4_0 is above 3"},
        {ps + "return 1; }\ntechnique T { pass P { FogEnable = TRUE; } }\n", "Test.fx(3): a pass cannot set the state \"FogEnable\""},
        {"samplerCUBE Sky;\n" + ps + "return 1; }\n" + tech, "Test.fx(1): \"samplerCUBE\" is not supported"},
        {ps + "float4 c = 0; int i = 0;\nwhile (uv.x > c.x) { c += 0.1; } return c; }\n" + tech, "Test.fx(3): a \"while\" loop may never end"},
        {ps + "float4 c = 0; for (int i = 0; i < 10; i += 0) { c += 0.1; } return c; }\n" + tech, "Test.fx(2): this loop never ends"},
        {ps + "float4 c = 0; for (int i = 10; i >= 0; i++) { c += 0.1; } return c; }\n" + tech, "Test.fx(2): this loop never ends"},
        {ps + "float4 c = 0; for (int i = 0; i < 1000000; i++) { c += 0.1; } return c; }\n" + tech, "a loop of 1000000 turns"},
        {ps + "float4 c = 0; for (int i = 0; i < 8; i++) { c += 0.1; i = 0; } return c; }\n" + tech, "the loop index i is written"},
        {ps + "float4 c = 0; for (int i = 0; i < int(uv.x * 9); i++) { c += 0.1; } return c; }\n" + tech, "a for loop needs a loop index"},
        {"float big[67108864];\n" + ps + "return big[0]; }\n" + tech, "Test.fx(1): an array of 67108864 elements"},
        {"#include \"../outside.fxh\"\n" + ps + "return 1; }\n" + tech, "Test.fx(1): #include: \"../outside.fxh\" leaves"},
        {ps + "return undefinedThing; }\n" + tech, "Test.fx(2): 'undefinedThing' : unknown variable"},
        {"technique T { pass P { VertexShader = compile vs_2_0 Missing(); } }\n", "Missing"},
    };
    for (const auto& c : kCases) {
        EffectFile out;
        const Result r = translate(c.text, out);
        EXPECT_FALSE(r.ok()) << c.text;
        EXPECT_NE(r.message.find(c.says), std::string::npos) << r.message;
    }
}

// The arguments fill only the parameters marked uniform, in order; uv comes from the vertex stage
// and is not counted. The same entry is compiled once per pass with different values.
TEST_F(HlslEffectTest, ACompileStatementsArgumentsGoToTheEntrysUniformParameters) {
    const std::string text =
        "float4 PS(float2 uv : TEXCOORD0, uniform float k, uniform bool red) : COLOR0 {\n"
        "    return red ? float4(k, 0, 0, 1) : float4(0, uv.x * k, 0, 1);\n}\n"
        "technique T {\n"
        "    pass Dim { PixelShader = compile ps_2_0 PS(0.25, true); }\n"
        "    pass Bright { PixelShader = compile ps_2_0 PS(0.75, false); }\n"
        "    pass Short { PixelShader = compile ps_2_0 PS(0.5); }\n}\n";
    EffectFile out;
    Result r = translate(text, out);
    ASSERT_FALSE(r.ok());
    EXPECT_NE(r.message.find("Test.fx(7): PS has 2 uniform parameters; the compile statement gives 1"), std::string::npos)
        << r.message;
    std::string two = text;
    // Cuts out the Short pass. The first "}\n}" in the text is the end of that pass followed by
    // the technique's closing brace; the + 2 removes the pass's brace and newline and keeps the
    // technique's brace.
    two.erase(two.find("    pass Short"), two.find("}\n}") - two.find("    pass Short") + 2);
    r = translate(two, out);
    ASSERT_TRUE(r.ok()) << r.message;
    const std::string& dim = out.techniques[0].passes[0].fragmentSource;
    const std::string& bright = out.techniques[0].passes[1].fragmentSource;
    // The arguments are constants of each pass's program: the red branch is all that is left of the first.
    EXPECT_NE(dim.find("vec4(0.25, 0.0, 0.0, 1.0)"), std::string::npos) << dim;
    // Only the branch for red == false reads uv, so with true folded in, the input must be gone
    // from the program.
    EXPECT_EQ(dim.find("qv_v_TEXCOORD0.x"), std::string::npos) << dim;
    EXPECT_NE(bright.find("0.75"), std::string::npos) << bright;
    EXPECT_NE(bright.find("qv_v_TEXCOORD0"), std::string::npos) << bright;
}

TEST_F(HlslEffectTest, IncludesAreReadBesideTheFile) {
    // Lands in the folder where translate() writes Test.fx, so the plain name in the #include
    // finds it.
    std::ofstream(folder / "common.fxh") << "float4 Colour = {0.5, 0.5, 0.5, 1};\n";
    const std::string text = "#include \"common.fxh\"\nfloat4 PS() : COLOR0 { return Colour; }\n"
                             "technique T { pass P { PixelShader = compile ps_2_0 PS(); } }\n";
    EffectFile out;
    const Result r = translate(text, out);
    ASSERT_TRUE(r.ok()) << r.message;
    // A parameter declared in an included file is listed like one of the effect's own, start value
    // included.
    ASSERT_EQ(out.parameters.size(), 1u);
    EXPECT_EQ(out.parameters[0].name, "Colour");
    EXPECT_EQ(out.parameters[0].initial, (std::vector<float>{0.5f, 0.5f, 0.5f, 1.0f}));
}

// On the device: `mul(v, M)` places the vertices as Direct3D placed them with the matrix SetMatrix gave
// (its translation in the last row), and a declaration's tangent reaches the vertex shader.
class HlslOnTheDevice : public testing::GlTest {
protected:
    fs::path folder = test::makeTempFolder("hlsl-device");
    // Built from `folder`, which therefore has to be declared first.
    GlslangTranslator translator{(folder / "cache").string()};
};

// Draws a small quad through a complete effect. Its place on the target tests the matrix
// convention, and its colour tests that the tangent arrived.
TEST_F(HlslOnTheDevice, MulOfAVectorByAMatrixAndTheTangentGiveDirect3DsPicture) {
    const std::string text = R"(float4x4 M;
struct VOut { float4 pos : POSITION; float4 colour : COLOR0; };
VOut VS(float3 pos : POSITION, float3 tangent : TANGENT) {
    VOut o;
    o.pos = mul(float4(pos, 1.0), M);
    o.colour = float4(tangent, 1.0);
    return o;
}
float4 PS(float4 colour : COLOR0) : COLOR0 { return colour; }
technique T { pass P { CullMode = None; ZEnable = FALSE;
    VertexShader = compile vs_2_0 VS(); PixelShader = compile ps_2_0 PS(); } }
)";
    Effect* e = nullptr;
    const Result made = CreateHlslEffect(*dev, text, (folder / "Mul.fx").string(), translator, e);
    ASSERT_NE(e, nullptr) << made.message;
    Matrix m{};
    // Elements 0, 5, 10 and 15 are the diagonal of the 4 by 4 matrix, so this makes an identity.
    for (int d = 0; d < 4; ++d) m.m[d * 5] = 1.0f;
    // With a row vector, x becomes x + 0.5 * w. The quad's columns 24 to 40 move by 16 pixels to
    // 40 to 56. If the matrix were read transposed, the 0.5 would go into w and the quad would
    // stay around column 32.
    m.m[12] = 0.5f;  // row 3: a move to the right by a quarter of the picture
    ASSERT_TRUE(e->SetMatrix(e->GetParameterByName("M"), m));
    const VertexElement elements[] = {{0, DeclType::Float3, DeclUsage::Position, 0}, {12, DeclType::Float3, DeclUsage::Tangent, 0}};
    VertexDeclaration* decl = dev->CreateVertexDeclaration(elements, 2);
    ASSERT_NE(decl, nullptr);
    // Each row is a position followed by the tangent (1, 0.5, 0), 24 bytes as the declaration
    // describes. The corners run counter-clockwise on screen, so the pass needs its CullMode =
    // None: the default mode would drop the quad.
    const float quad[4][6] = {{-0.25f, -0.25f, 0.5f, 1, 0.5f, 0}, {0.25f, -0.25f, 0.5f, 1, 0.5f, 0},
                              {0.25f, 0.25f, 0.5f, 1, 0.5f, 0}, {-0.25f, 0.25f, 0.5f, 1, 0.5f, 0}};
    dev->SetVertexDeclaration(decl);
    std::uint32_t passes = 0;
    // The draw has to stand between BeginPass and EndPass, which put the pass's programs and
    // states in use, and the matrix is set before Begin.
    e->Begin(&passes, 0);
    e->BeginPass(0);
    dev->DrawPrimitiveUP(PrimitiveType::TriangleFan, 2, quad, sizeof quad[0]);
    e->EndPass();
    e->End();
    dev->SetVertexDeclaration(nullptr);
    finish();
    // The tangent's 0.5 is 127.5 of 255, so green may round either way; the tolerance of 4 covers
    // that.
    EXPECT_TRUE(near(48, 32, {255, 128, 0}, 4));  // the quad, moved right, in its tangent's colour
    EXPECT_TRUE(near(32, 32, {0, 0, 0}));          // not where it was
    // Column 20 would be lit if the quad had moved left instead, to columns 8 to 24.
    EXPECT_TRUE(near(20, 32, {0, 0, 0}));
    decl->Release();
    e->Release();
}

}  // namespace
}  // namespace qv::gfx
