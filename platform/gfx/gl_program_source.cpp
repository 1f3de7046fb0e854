// Shader text for the fixed-function pipeline, generated from the state that shapes it.
#include <string>

#include "base/gfx/device_types.h"
#include "platform/gfx/gl_api.h"
#include "platform/gfx/gl_program_key.h"

namespace qv::gfx {

namespace {

// Declarations shared by all generated vertex shaders; the version line is put in front by the
// caller. The attribute locations must agree with the kAttrib constants, and the four world-view
// matrices with the index clamp in the blending code.
const char* kVertexHeader = R"(layout(location = 0) in vec4 aPos;
layout(location = 1) in vec4 aWeight;
layout(location = 2) in vec4 aIndices;
layout(location = 3) in vec3 aNormal;
layout(location = 4) in vec4 aDiffuse;
layout(location = 5) in vec4 aSpecular;
layout(location = 6) in vec2 aTex0;
layout(location = 7) in vec2 aTex1;
uniform mat4 uWorldView[4];
uniform mat3 uNormalMat[4];
uniform mat4 uProj;
uniform vec4 uViewport;
uniform vec2 uPixelOffset;
uniform mat4 uTexMat[2];
uniform float uPointSize;
uniform int uLightCount;
uniform vec4 uLightDiffuse[8];
uniform vec4 uLightSpecular[8];
uniform vec4 uLightAmbient[8];
uniform vec4 uLightPos[8];
uniform vec4 uLightDir[8];
uniform vec4 uLightAtt[8];
uniform vec4 uLightSpot[8];
uniform vec4 uMatDiffuse;
uniform vec4 uMatAmbient;
uniform vec4 uMatSpecular;
uniform vec4 uMatEmissive;
uniform float uMatPower;
uniform vec4 uGlobalAmbient;
)";

// Returns the name of a GLSL variable, not a value. A source that asks for a vertex colour the
// layout lacks falls back to the material's uniform, so lighting does not depend on an attribute
// that was not supplied.
std::string materialColor(std::uint8_t source, const char* materialName, const ProgramKey& k) {
    if (source == McsColor1 && k.hasDiffuse) return "diffuseIn";
    if (source == McsColor2 && k.hasSpecular) return "specularIn";
    return materialName;
}

// Picks the vec4 expression a stage's coordinates start from. The key keeps the generation mode
// shifted down to fit a byte, so the case labels are shifted the same way. Pretransformed vertices
// never get a camera position or normal, hence the constant in their place.
std::string texInput(const ProgramKey& k, const StageKey& s) {
    switch (s.texGen) {
        case kTciCameraSpaceNormal >> kTciModeShift:
            return k.pretransformed ? "vec4(0.0, 0.0, 0.0, 1.0)" : "vec4(n, 1.0)";
        case kTciCameraSpacePosition >> kTciModeShift:
            return k.pretransformed ? "vec4(0.0, 0.0, 0.0, 1.0)" : "vec4(camPos, 1.0)";
        case kTciCameraSpaceReflectionVector >> kTciModeShift:
            return k.pretransformed ? "vec4(0.0, 0.0, 0.0, 1.0)" : "vec4(reflect(normalize(camPos), n), 1.0)";
        default: break;
    }
    // A set the vertex does not carry reads as (0, 0), still with 1 in the third place so that a
    // transform can translate it. With texSets = 1, a stage asking for set 1 ends here.
    if (s.texSet >= k.texSets) return "vec4(0.0, 0.0, 1.0, 0.0)";
    // Two-component coordinates enter the transform as (u, v, 1, 0): the third row translates them.
    return s.texSet == 0 ? "vec4(aTex0, 1.0, 0.0)" : "vec4(aTex1, 1.0, 0.0)";
}

}  // namespace

// Writes main() in order: position, then colours, then the two texture outputs, since the lighting
// and generated coordinates read the camPos and n computed with the position. Choices held in the
// key are settled here while the text is built, so the shader itself branches only on per-light
// values.
std::string vertexShaderSource(const ProgramKey& k) {
    // The header has to precede the ES defines, which would otherwise rewrite the attribute
    // declarations. Inside its own expansion a macro name is not expanded again, so aDiffuse there
    // still means the attribute.
    std::string s = std::string(kGlslVersionLine) + kVertexHeader;
    // ES reads the B, G, R, A colour bytes as R, G, B, A.
    if (kGlEs) s += "#define aDiffuse (aDiffuse.bgra)\n#define aSpecular (aSpecular.bgra)\n";
    const char* q = k.flat ? "flat " : "";
    s += std::string(q) + "out vec4 vDiffuse;\n" + q + "out vec4 vSpecular;\nout vec2 vTex0;\nout vec2 vTex1;\n";
    s += "void main() {\n  vec4 diffuseIn = aDiffuse;\n  vec4 specularIn = aSpecular;\n";
    s += "  vec3 camPos = vec3(0.0);\n  vec3 n = vec3(0.0);\n";
    if (k.pretransformed) {
        // aPos.w holds the reciprocal of w. Multiplying by the recovered w cancels GL's divide
        // while keeping interpolation perspective-correct; a zero is taken as w = 1. With no
        // offset and a viewport of (0, 0, 640, 480), x = 320 gives 320 / 640 * 2 - 1 = 0, and y =
        // 0 gives -1, GL's lowest row, which is row 0 of the picture, so no flip is needed.
        s += "  float w = aPos.w != 0.0 ? 1.0 / aPos.w : 1.0;\n"
             "  vec2 ndc = (aPos.xy + uPixelOffset - uViewport.xy) / uViewport.zw * 2.0 - 1.0;\n"
             "  gl_Position = vec4(ndc * w, (2.0 * aPos.z - 1.0) * w, w);\n"
             "  vDiffuse = diffuseIn;\n  vSpecular = specularIn;\n";
    } else {
        s += "  vec4 p = vec4(aPos.xyz, 1.0);\n";
        if (k.blend == std::uint8_t(BlendKind::None)) {
            s += "  camPos = (uWorldView[0] * p).xyz;\n  n = uNormalMat[0] * aNormal;\n";
        } else {
            // Indices come from vertex data, so they are clamped to the four entries of the matrix
            // arrays. Without indices the pair is fixed at matrices 0 and 1.
            if (k.blend == std::uint8_t(BlendKind::OneWeightIndexed))
                s += "  int i0 = clamp(int(aIndices.x), 0, 3);\n  int i1 = clamp(int(aIndices.y), 0, 3);\n";
            else
                s += "  const int i0 = 0;\n  const int i1 = 1;\n";
            // One weight is stored and the second is what remains of 1: w0 = 0.25 takes a quarter
            // from the first matrix and three quarters from the second. Normals are blended the
            // same way and may come out shorter than unit length.
            s += "  float w0 = aWeight.x;\n"
                 "  camPos = w0 * (uWorldView[i0] * p).xyz + (1.0 - w0) * (uWorldView[i1] * p).xyz;\n"
                 "  n = w0 * (uNormalMat[i0] * aNormal) + (1.0 - w0) * (uNormalMat[i1] * aNormal);\n";
        }
        // The lower bound keeps a zero normal at zero instead of dividing by zero. Without this
        // step a scaling matrix also scales the normal, and with it the brightness.
        if (k.normalize) s += "  n = n * inversesqrt(max(dot(n, n), 1e-30));\n";
        // Direct3D depth [0, 1] becomes GL's [-1, 1]; the picture is drawn upside down into our
        // framebuffers so that row 0 is the top, and moved to Direct3D's pixel centres.
        s += "  vec4 clip = uProj * vec4(camPos, 1.0);\n"
             "  clip.y = -clip.y;\n"
             "  clip.z = 2.0 * clip.z - clip.w;\n"
             "  clip.xy += uPixelOffset * 2.0 / uViewport.zw * clip.w;\n"
             "  gl_Position = clip;\n";
        if (k.lighting) {
            s += "  vec4 matD = " + materialColor(k.diffuseSource, "uMatDiffuse", k) + ";\n";
            s += "  vec4 matA = " + materialColor(k.ambientSource, "uMatAmbient", k) + ";\n";
            s += "  vec4 matS = " + materialColor(k.specularSource, "uMatSpecular", k) + ";\n";
            s += "  vec4 matE = " + materialColor(k.emissiveSource, "uMatEmissive", k) + ";\n";
            // The three sums stay apart because each meets its own material colour after the loop.
            // Spare w components carry scalars: uLightDir.w the range, uLightSpot.w and
            // uLightAtt.w the inner and outer cone cosines, uLightSpecular.w the falloff exponent.
            // Attenuation factors (1, 0.5, 0) at distance 2 give 1 / (1 + 1) = 0.5. A spot with
            // cosines 0.9 and 0.7 and exponent 1 gives 0.5 at rho = 0.8.
            s += "  vec3 amb = vec3(0.0), dif = vec3(0.0), spe = vec3(0.0);\n";
            s += k.localViewer ? "  vec3 V = normalize(-camPos);\n" : "  vec3 V = vec3(0.0, 0.0, 1.0);\n";
            // The light's type rides in the w of its position (LightType values).
            s += R"(  for (int i = 0; i < uLightCount; ++i) {
    vec3 L;
    float att = 1.0;
    int type = int(uLightPos[i].w);
    if (type == )" + std::to_string(static_cast<std::uint32_t>(LightType::Directional)) + R"() {
      L = uLightDir[i].xyz;
    } else {
      vec3 d = uLightPos[i].xyz - camPos;
      float dist = length(d);
      if (dist > uLightDir[i].w) continue;
      L = dist > 0.0 ? d / dist : vec3(0.0, 0.0, -1.0);
      float den = uLightAtt[i].x + uLightAtt[i].y * dist + uLightAtt[i].z * dist * dist;
      att = den > 0.0 ? 1.0 / den : 1.0;
      if (type == )" + std::to_string(static_cast<std::uint32_t>(LightType::Spot)) + R"() {
        float rho = dot(-L, uLightSpot[i].xyz);
        float ct = uLightSpot[i].w, cp = uLightAtt[i].w;
        float spot = rho > ct ? 1.0 : (rho <= cp ? 0.0 : pow((rho - cp) / max(ct - cp, 1e-6), uLightSpecular[i].w));
        att *= spot;
      }
    }
    float ndl = max(dot(n, L), 0.0);
    amb += uLightAmbient[i].rgb * att;
    dif += uLightDiffuse[i].rgb * (ndl * att);
)";
            // A surface turned away from the light gets no highlight. The test on uMatPower avoids
            // pow(0, 0), which GLSL leaves undefined. With specular off, spe stays zero but the
            // specular output still takes its alpha from the material.
            if (k.specularEnable)
                s += "    if (ndl > 0.0) {\n"
                     "      float nh = max(dot(n, normalize(L + V)), 0.0);\n"
                     "      spe += uLightSpecular[i].rgb * ((uMatPower > 0.0 ? pow(nh, uMatPower) : 1.0) * att);\n"
                     "    }\n";
            s += "  }\n";
            // Lights affect only rgb; alpha comes straight from the diffuse material source. The
            // clamp happens once on the whole sum, so several lights can add up before it
            // saturates.
            s += "  vDiffuse = vec4(clamp(matE.rgb + matA.rgb * (uGlobalAmbient.rgb + amb) + matD.rgb * dif, 0.0, 1.0),"
                 " clamp(matD.a, 0.0, 1.0));\n";
            s += "  vSpecular = vec4(clamp(matS.rgb * spe, 0.0, 1.0), clamp(matS.a, 0.0, 1.0));\n";
        } else {
            s += "  vDiffuse = diffuseIn;\n  vSpecular = specularIn;\n";
        }
    }
    for (int i = 0; i < 2; ++i) {
        const StageKey& st = k.stage[i];
        const std::string out = i == 0 ? "vTex0" : "vTex1";
        // The output is written even without a texture, because a varying left unset would be
        // undefined in the fragment shader.
        if (!st.hasTexture) {
            s += "  " + out + " = vec2(0.0);\n";
            continue;
        }
        const std::string in = texInput(k, st);
        // The 1 in the third component multiplies the matrix's translation: u = 0.25 with a
        // translation of 0.5 becomes 0.75. Only the first two results are kept.
        if (st.ttfCount != 0)
            s += "  " + out + " = (uTexMat[" + std::to_string(i) + "] * " + in + ").xy;\n";
        else
            s += "  " + out + " = (" + in + ").xy;\n";
        // One transform component means only u is produced, so the v that the matrix
        // multiplication left behind is cleared.
        if (st.ttfCount == TtfCount1) s += "  " + out + ".y = 0.0;\n";
    }
    // Desktop GL heeds this value only while GL_PROGRAM_POINT_SIZE is enabled.
    s += "  gl_PointSize = uPointSize;\n}\n";
    return s;
}

namespace {

// Turns an argument byte into a GLSL vec4 expression. The modifiers apply in a fixed order,
// complement before alpha replicate: a texture argument with both becomes vec4((vec4(1.0) -
// tex).a). The result can be used inside a product or followed by a swizzle without further
// brackets.
std::string argCode(std::uint8_t arg) {
    std::string base;
    switch (arg & kTaSelectMask) {
        case TaDiffuse: base = "diffuse"; break;
        case TaCurrent: base = "current"; break;
        case TaTexture: base = "tex"; break;
        case TaTFactor: base = "uTFactor"; break;
        case TaSpecular: base = "specular"; break;
        case TaTemp: base = "temp"; break;
        default: base = "vec4(0.0)"; break;
    }
    if (arg & kTaComplement) base = "(vec4(1.0) - " + base + ")";
    if (arg & kTaAlphaReplicate) base = "vec4(" + base + ".a)";
    return base;
}

// Builds the expression for one operation on two argument strings. The result may be a bare sum or
// product, so the caller must bracket it before taking .rgb or .a, and it is not clamped here
// except for the dot product.
std::string opCode(std::uint8_t op, const std::string& a1, const std::string& a2) {
    switch (op) {
        case TopSelectArg1: return a1;
        case TopSelectArg2: return a2;
        case TopModulate: return a1 + " * " + a2;
        case TopModulate2x: return a1 + " * " + a2 + " * 2.0";
        case TopModulate4x: return a1 + " * " + a2 + " * 4.0";
        case TopAdd: return a1 + " + " + a2;
        // The bias makes 0.5 neutral: 0.7 + 0.4 - 0.5 = 0.6, so the second argument can darken as
        // well as brighten.
        case TopAddSigned: return a1 + " + " + a2 + " - 0.5";
        case TopAddSigned2x: return "(" + a1 + " + " + a2 + " - 0.5) * 2.0";
        case TopSubtract: return a1 + " - " + a2;
        case TopAddSmooth: return a1 + " + " + a2 + " - " + a1 + " * " + a2;
        // mix() takes the weight of its second operand, so the arguments are swapped: an alpha of
        // 1 gives a1 and an alpha of 0 gives a2.
        case TopBlendDiffuseAlpha: return "mix(" + a2 + ", " + a1 + ", diffuse.a)";
        case TopBlendTextureAlpha: return "mix(" + a2 + ", " + a1 + ", tex.a)";
        case TopBlendFactorAlpha: return "mix(" + a2 + ", " + a1 + ", uTFactor.a)";
        case TopBlendTextureAlphaPm: return a1 + " + " + a2 + " * (1.0 - tex.a)";
        case TopBlendCurrentAlpha: return "mix(" + a2 + ", " + a1 + ", current.a)";
        case TopModulateAlphaAddColor: return "vec4(" + a1 + ".rgb + " + a1 + ".a * " + a2 + ".rgb, " + a1 + ".a)";
        case TopModulateColorAddAlpha: return a1 + " * " + a2 + " + vec4(" + a1 + ".a)";
        case TopModulateInvAlphaAddColor: return "(1.0 - " + a1 + ".a) * " + a2 + " + " + a1;
        case TopModulateInvColorAddAlpha: return "(vec4(1.0) - " + a1 + ") * " + a2 + " + vec4(" + a1 + ".a)";
        // Subtracting 0.5 and scaling by 4 equals expanding both arguments from [0, 1] to [-1, 1].
        // Two vectors stored as (0.5, 0.5, 1.0) give 4 * 0.25 = 1. The result fills alpha too.
        case TopDotProduct3: return "vec4(clamp(4.0 * dot(" + a1 + ".rgb - 0.5, " + a2 + ".rgb - 0.5), 0.0, 1.0))";
        default: return a1;
    }
}

}  // namespace

// Chains the stages through `current`, which starts as the diffuse colour, then adds specular and
// applies the alpha test. The inputs repeat the names and flat qualifier that vertexShaderSource
// writes for the same key, so both must change together.
std::string fragmentShaderSource(const ProgramKey& k) {
    const char* q = k.flat ? "flat " : "";
    std::string s = kGlslVersionLine;
    s += std::string(q) + "in vec4 vDiffuse;\n" + q + "in vec4 vSpecular;\nin vec2 vTex0;\nin vec2 vTex1;\n";
    s += "uniform sampler2D uTex0;\nuniform sampler2D uTex1;\nuniform vec4 uTFactor;\nuniform float uAlphaRef;\n";
    s += "out vec4 fragColor;\n";
    s += "void main() {\n  vec4 diffuse = vDiffuse;\n  vec4 specular = vSpecular;\n"
         "  vec4 current = diffuse;\n  vec4 temp = vec4(0.0);\n  vec4 tex;\n";
    for (int i = 0; i < 2; ++i) {
        const StageKey& st = k.stage[i];
        // The first disabled stage ends the chain, even if the next one is set up. With stage 0
        // disabled the diffuse colour goes through untouched.
        if (st.colorOp == TopDisable) break;
        // A stage with no texture reads opaque white.
        s += st.hasTexture ? "  tex = texture(uTex" + std::to_string(i) + ", vTex" + std::to_string(i) + ");\n"
                           : "  tex = vec4(1.0);\n";
        const std::string c = opCode(st.colorOp, argCode(st.colorArg1), argCode(st.colorArg2));
        // A disabled alpha operation keeps the alpha of the previous stage while the colour
        // operation still runs.
        const std::string a = st.alphaOp == TopDisable ? std::string("current")
                                                       : opCode(st.alphaOp, argCode(st.alphaArg1), argCode(st.alphaArg2));
        // Both halves are computed before `current` is replaced, so the alpha expression sees the
        // previous stage's result and not this stage's colour. The clamp after each stage matters
        // to the next: 0.8 * 0.9 * 2.0 = 1.44 goes on as 1.
        s += "  {\n    vec3 c = (" + c + ").rgb;\n    float a = (" + a + ").a;\n"
             "    current = clamp(vec4(c, a), 0.0, 1.0);\n  }\n";
    }
    // Specular is added after the last stage so that textures do not tint it, and it leaves alpha
    // alone, so the test below sees the stages' alpha.
    if (k.specularEnable) s += "  current.rgb = clamp(current.rgb + specular.rgb, 0.0, 1.0);\n";
    if (k.alphaTest && k.alphaFunc != CmpAlways) {
        // Direct3D compares the 8-bit alpha with the 8-bit reference.
        s += "  float a8 = floor(current.a * 255.0 + 0.5);\n";
        // Each string is the condition for discarding, hence the negated comparisons; an unknown
        // function keeps the pixel. With uAlphaRef at 128, an alpha of 0.5 rounds to floor(127.5 +
        // 0.5) = 128 and passes CmpGreaterEqual but fails CmpGreater.
        const char* cmp = "false";
        switch (k.alphaFunc) {
            case CmpNever: cmp = "true"; break;
            case CmpLess: cmp = "!(a8 < uAlphaRef)"; break;
            case CmpEqual: cmp = "!(a8 == uAlphaRef)"; break;
            case CmpLessEqual: cmp = "!(a8 <= uAlphaRef)"; break;
            case CmpGreater: cmp = "!(a8 > uAlphaRef)"; break;
            case CmpNotEqual: cmp = "!(a8 != uAlphaRef)"; break;
            case CmpGreaterEqual: cmp = "!(a8 >= uAlphaRef)"; break;
            default: break;
        }
        s += std::string("  if (") + cmp + ") discard;\n";
    }
    s += "  fragColor = current;\n}\n";
    return s;
}

}  // namespace qv::gfx
