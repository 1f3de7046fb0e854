/*
 * Turns the text of an effect into GLSL programs and hands the finished description to the device.
 * The text is read into parameters, samplers, functions and techniques; each entry a pass compiles
 * goes through the translator once, and its GLSL is then wrapped in a composed main(). The pieces
 * meet by name: qv_u_ marks a parameter's uniform, qv_s_ a sampler, qv_v_ a value passed between
 * the stages and qv_o_ the vertex stage's own output. Changing a prefix in one place breaks that
 * link.
 */
#include "base/gfx/hlsl_effect.h"

#include <algorithm>

#include "base/gfx/clip_helpers.h"
#include "base/gfx/shader_loops.h"

namespace qv::gfx {

namespace {

// Has to open the vertex program, because GLSL takes #version only ahead of all other code. The
// composed main() tests qv_Pretransformed.
constexpr const char* kVertexHead = R"(#version 330 core
uniform vec4 qv_Viewport;
uniform vec2 qv_PixelOffset;
uniform bool qv_Pretransformed;
)";

// Widening any value to the vec4 a position or colour output takes.
constexpr const char* kWidening = R"(vec4 qv_vec4(float x) { return vec4(x, 0.0, 0.0, 1.0); }
vec4 qv_vec4(vec2 x) { return vec4(x, 0.0, 1.0); }
vec4 qv_vec4(vec3 x) { return vec4(x, 1.0); }
vec4 qv_vec4(vec4 x) { return x; }
)";

// Pairs an input's name with its full declaration, so the name can be searched for in the stage's
// code before the declaration is added.
struct VertexInput {
    const char* name;
    const char* declaration;
};
// The composed main() itself reads the position, colours and texture coordinates, so they must be
// declared even when the stage's code does not use them. A stage that names an input is taken to
// declare it.
constexpr VertexInput kVertexInputs[] = {
    {"qv_Position", "layout(location = 0) in vec4 qv_Position;\n"},
    {"qv_BlendWeight", "layout(location = 1) in vec4 qv_BlendWeight;\n"},
    {"qv_BlendIndices", "layout(location = 2) in vec4 qv_BlendIndices;\n"},
    {"qv_Normal", "layout(location = 3) in vec3 qv_Normal;\n"},
    {"qv_Color0", "layout(location = 4) in vec4 qv_Color0;\n"},
    {"qv_Color1", "layout(location = 5) in vec4 qv_Color1;\n"},
    {"qv_TexCoord0", "layout(location = 6) in vec2 qv_TexCoord0;\n"},
    {"qv_TexCoord1", "layout(location = 7) in vec2 qv_TexCoord1;\n"},
    {"qv_Tangent", "layout(location = 8) in vec3 qv_Tangent;\n"},
};

// Finds `name` only as a whole identifier. Looking for qv_Normal in "qv_NormalMap" hits at 0, but
// the M after it is an identifier character, so the search goes on 9 characters later and ends
// false.
bool holdsName(const std::string& text, const std::string& name) {
    std::size_t at = 0;
    auto identChar = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'; };
    while ((at = text.find(name, at)) != std::string::npos) {
        const bool a = at == 0 || !identChar(text[at - 1]);
        const bool b = at + name.size() >= text.size() || !identChar(text[at + name.size()]);
        if (a && b) return true;
        at += name.size();
    }
    return false;
}

// Replaces plain text without regard to name boundaries, so callers pass whole declarations. The
// search resumes behind the inserted text, which lets `to` contain `from`; `from` must not be
// empty, or the loop would not end.
void replaceAll(std::string& text, const std::string& from, const std::string& to) {
    for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size()) text.replace(at, from.size(), to);
}

// Replaces `from` where it is a whole name (qv_v_TEXCOORD1 is not a part of qv_v_TEXCOORD10).
void replaceName(std::string& text, const std::string& from, const std::string& to) {
    auto identChar = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'; };
    for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos;) {
        // The start and the end of the text count as name boundaries.
        const bool whole = (at == 0 || !identChar(text[at - 1])) &&
                           (at + from.size() >= text.size() || !identChar(text[at + from.size()]));
        if (whole) {
            text.replace(at, from.size(), to);
            at += to.size();
        } else {
            at += from.size();
        }
    }
}

// What a pre-transformed vertex gives a pixel input of this semantic.
std::string fromVertexData(const std::string& semantic) {
    if (semantic == "COLOR0") return "qv_Color0";
    if (semantic == "COLOR1") return "qv_Color1";
    if (semantic == "TEXCOORD0") return "qv_TexCoord0";
    if (semantic == "TEXCOORD1") return "qv_TexCoord1";
    // Empty means the vertex carries nothing for this semantic; vertexProgram then writes zeros.
    return "";
}

// The vertex program: the stage's code (or none), its outputs kept as plain values and handed to the
// pixel stage's inputs by semantic, converted where the two declare other sizes.
std::string vertexProgram(const HlslStageResult* vs, const std::vector<HlslVarying>& psInputs) {
    // A copy, since the renames below change it while the stage result may serve other passes too.
    std::string body = vs ? vs->glsl : std::string();
    std::string text = std::string(kVertexHead) + kClipHelpersGlsl + kWidening;
    // Adds only the inputs the stage's code does not mention; declaring one twice would not
    // compile.
    for (const VertexInput& in : kVertexInputs)
        if (!holdsName(body, in.name)) text += in.declaration;
    if (vs) {
        // The program's out variables must have the types the pixel stage reads, so the stage's
        // own outputs give up the qv_v_ names and become plain globals. With a vec2 TEXCOORD0
        // written and a vec4 read, main() assigns vec4(qv_vec4(qv_o_TEXCOORD0)), which is (u, v,
        // 0, 1).
        for (const HlslVarying& o : vs->outputs) {
            // The declaration goes first: once replaceName had changed the name, this search would
            // find nothing and the `out` would stay.
            replaceAll(body, "out " + o.glslType + " qv_v_" + o.semantic + ";", o.glslType + " qv_o_" + o.semantic + ";");
            replaceName(body, "qv_v_" + o.semantic, "qv_o_" + o.semantic);
        }
        replaceAll(body, "out vec4 qv_OutPosition;", "vec4 qv_OutPosition;");
    }
    for (const HlslVarying& i : psInputs) text += "out " + i.glslType + " qv_v_" + i.semantic + ";\n";
    text += body;
    // Without a vertex shader the condition ends in "|| true", so each vertex takes the
    // pre-transformed path and the else branch stays empty.
    text += "\nvoid main() {\n  if (qv_Pretransformed || " + std::string(vs ? "false" : "true") + ") {\n";
    // Direct3D draws pre-transformed vertices past the vertex shader.
    text += "    gl_Position = qv_ClipFromPixels(qv_vec4(qv_Position));\n";
    for (const HlslVarying& i : psInputs) {
        const std::string from = fromVertexData(i.semantic);
        // Widening to vec4 and then constructing the wanted type covers all sizes: a vec2 input
        // gets the first two components, a vec4 fed from a vec2 gets 0 and 1 in the last two.
        text += "    qv_v_" + i.semantic + " = " + i.glslType + "(" + (from.empty() ? "vec4(0.0)" : "qv_vec4(" + from + ")") + ");\n";
    }
    text += "  } else {\n";
    if (vs) {
        text += "    qv_stage_main();\n    gl_Position = qv_ClipFromD3D(qv_OutPosition);\n";
        for (const HlslVarying& i : psInputs) {
            // A semantic the pixel stage reads but the vertex stage does not write is set to zero,
            // since an unwritten varying would be undefined.
            const bool written = std::any_of(vs->outputs.begin(), vs->outputs.end(),
                                             [&](const HlslVarying& o) { return o.semantic == i.semantic; });
            text += "    qv_v_" + i.semantic + " = " + i.glslType + "(" +
                    (written ? "qv_vec4(qv_o_" + i.semantic + ")" : std::string("vec4(0.0)")) + ");\n";
        }
    }
    text += "  }\n}\n";
    return text;
}

std::string fragmentProgram(const HlslStageResult* ps) {
    if (ps) return "#version 330 core\n" + ps->glsl + "\nvoid main() { qv_stage_main(); }\n";
    // No pixel shader: the interpolated colour, as the fixed-function stage without textures gives it.
    return "#version 330 core\nin vec4 qv_v_COLOR0;\nlayout(location = 0) out vec4 qv_FragColor;\n"
           "void main() { qv_FragColor = qv_v_COLOR0; }\n";
}

// `RET qv_entry_N(the other parameters) : SEMANTIC { return Entry(..., the arguments, ...); }` after the
// code: the compile statement's arguments go to the entry's uniform parameters in order.
Result wrapEntry(const HlslEffectFile& file, const HlslShaderCall& call, std::size_t index, const std::string& where,
                 std::string& entry, std::string& code) {
    // The loop does not stop at the first match, so the last function of that name is used: with a
    // prototype above its definition, that is the definition.
    const HlslFunction* f = nullptr;
    for (const HlslFunction& g : file.functions)
        if (g.name == call.entry) f = &g;
    if (!f) return Result::failure(FailureKind::BadFormat, where + ": no function " + call.entry);
    std::size_t uniforms = 0;
    for (const HlslFunctionParameter& p : f->parameters) uniforms += p.isUniform;
    // The counts must agree before the loop below, which takes call.arguments[next++] without a
    // range check.
    if (uniforms != call.arguments.size())
        return Result::failure(FailureKind::BadFormat,
                               call.file + "(" + std::to_string(call.line) + "): " + call.entry + " has " + std::to_string(uniforms) +
                                   " uniform parameters; the compile statement gives " + std::to_string(call.arguments.size()));
    entry = "qv_entry_" + std::to_string(index);
    std::string parameters, arguments;
    std::size_t next = 0;
    // Splits the entry's parameters: uniform ones are filled from the compile statement, the
    // others become the wrapper's own and are passed on by name. `float4 Main(float2 uv :
    // TEXCOORD0, uniform float k) : COLOR` compiled as Main(0.5) gives, spacing aside, `float4
    // qv_entry_0(float2 uv : TEXCOORD0) : COLOR { return Main(uv, (0.5)); }`.
    for (const HlslFunctionParameter& p : f->parameters) {
        if (!arguments.empty()) arguments += ", ";
        if (p.isUniform) {
            arguments += "(" + call.arguments[next++] + ")";
            continue;
        }
        if (p.name.empty()) return Result::failure(FailureKind::BadFormat, where + ": a parameter of " + call.entry + " has no name");
        if (!parameters.empty()) parameters += ", ";
        parameters += p.text;
        arguments += p.name;
    }
    const bool returns = f->returnType.find("void") == std::string::npos;
    // The file's whole code comes first, because the wrapper calls the entry in it.
    code = file.code + "\n" + f->returnType + " " + entry + "(" + parameters + ")" + f->semantic + " { " +
           (returns ? "return " : "") + call.entry + "(" + arguments + "); }\n";
    return Result::success();
}

}  // namespace

HlslIncludeReader hlslIncludesBeside(std::string_view path) {
    std::string folder(path);
    const std::size_t slash = folder.find_last_of("/\\");
    // Keeps the slash: "fx/water.fx" gives "fx/", and "water.fx" gives an empty folder. The
    // returned reader owns its copy, so `path` need not outlive this call. Nested includes are
    // looked up in this same folder too.
    folder = slash == std::string::npos ? std::string() : folder.substr(0, slash + 1);
    return [folder](std::string_view name, std::string& text) -> Result {
        std::string n(name);
        // Done before the checks, so that "..\x" is caught like "../x".
        std::replace(n.begin(), n.end(), '\\', '/');
        if (n.empty() || n[0] == '/' || n.find(':') != std::string::npos)
            return Result::failure(FailureKind::Unsupported, "\"" + n + "\" is not a name inside the data folder");
        // Checks each part between slashes: "a/../b" is refused at its second part, while "a..b"
        // passes as an ordinary name. After the last part `at` is one past the size, which ends
        // the loop.
        for (std::size_t at = 0; at <= n.size();) {
            const std::size_t e = std::min(n.find('/', at), n.size());
            if (n.compare(at, e - at, "..") == 0)
                return Result::failure(FailureKind::Unsupported, "\"" + n + "\" leaves the effect's folder");
            at = e + 1;
        }
        return readEffectBytes(folder + n, text);
    };
}

Result translateHlslEffect(std::string_view text, std::string_view path, const ShaderTranslator& translator, EffectFile& out) {
    // Cleared first and filled as the work goes on, so after a failure it can hold the parameters
    // and techniques made so far.
    out = EffectFile{};
    HlslEffectFile file;
    if (Result read = readHlslEffectFile(text, path, hlslIncludesBeside(path), file); !read) return read;
    const std::string where(path);
    // Loops are checked in the source, where their bounds are as written; the compiler unrolls them.
    if (Result bounded = checkShaderBounds(file.code, where); !bounded) return bounded;
    // Parameters keep their order; a texture is read through the samplers that name it.
    for (const HlslParameter& hp : file.parameters) {
        EffectFileParameter p;
        p.name = hp.name;
        p.type = hp.type;
        p.elements = hp.elements;
        p.initial = hp.initial;
        p.line = hp.line;
        p.noUniform = hp.type == ParameterType::Texture;
        out.parameters.push_back(std::move(p));
        // uniformNames runs parallel to parameters; a texture gets an empty entry to keep the
        // indexes equal.
        out.uniformNames.push_back(hp.type == ParameterType::Texture ? std::string() : "qv_u_" + hp.name);
    }
    // The index found in file.parameters also serves for out.parameters, since the loop above
    // added one for each in the same order.
    auto parameterIndex = [&](const std::string& name) -> int {
        for (std::size_t i = 0; i < file.parameters.size(); ++i)
            if (file.parameters[i].name == name) return int(i);
        return -1;
    };
    std::vector<std::pair<std::string, std::string>> stageSamplers;
    for (const HlslSampler& s : file.samplers) {
        // A sampler with a register and no texture reads a device stage: `sampler S :
        // register(s1);` pairs qv_s_S with qv_Stage1. The others read a texture parameter, which
        // has the sampler's own name when it names no texture.
        if (s.texture.empty() && s.stage >= 0) {
            stageSamplers.push_back({"qv_s_" + s.name, "qv_Stage" + std::to_string(s.stage)});
            continue;
        }
        const int p = parameterIndex(s.texture.empty() ? s.name : s.texture);
        if (p < 0) continue;
        out.samplers.push_back({"qv_s_" + s.name, std::size_t(p), s.state});
    }
    // Each (entry, stage) is translated once however many passes use it.
    struct Done {
        std::string entry;
        ShaderStage stage;
        HlslStageResult result;
    };
    std::vector<Done> done;
    auto translate = [&](const HlslShaderCall& call, ShaderStage stage, const HlslStageResult*& result) -> Result {
        // The key is the entry and its arguments, such as "Main,0.5", so other arguments give
        // another translation. The profile is not part of it: one entry compiled for vs_2_0 and
        // vs_3_0 is translated once.
        std::string key = call.entry;
        for (const std::string& a : call.arguments) key += "," + a;
        for (const Done& d : done)
            if (d.entry == key && d.stage == stage) {
                result = &d.result;
                return Result::success();
            }
        // An entry given arguments is compiled through a function of its own that passes them.
        std::string code, entry = call.entry;
        if (!call.arguments.empty()) {
            if (Result wrapped = wrapEntry(file, call, done.size(), where, entry, code); !wrapped) return wrapped;
        }
        HlslStageRequest request;
        // An empty `code` means no wrapper was needed. The view points into a local string that
        // lives until the translator returns.
        request.code = code.empty() ? std::string_view(file.code) : std::string_view(code);
        request.fileName = path;
        request.entry = entry;
        request.stage = stage;
        HlslStageResult r;
        if (Result made = translator.translateHlsl(request, r); !made) return made;
        // A global the stage reads must be a parameter of the same storage kind, or the values set
        // for the parameter would not fit the uniform.
        for (const HlslGlobal& g : r.globals) {
            const int p = parameterIndex(g.name);
            if (p < 0 || file.parameters[std::size_t(p)].type == ParameterType::Texture ||
                file.parameters[std::size_t(p)].storage != g.kind)
                return Result::failure(FailureKind::Unsupported, where + ": " + call.entry + " reads \"" + g.name +
                                                                     "\" in a way its declaration does not give");
        }
        // The compiler left no loop (it refuses one it cannot unroll); the arrays are checked again.
        if (Result bounded = checkShaderBounds(r.glsl, where + ": " + call.entry, false); !bounded) return bounded;
        // Samplers on register s0 and s1 read the device's texture stages.
        for (const auto& [from, to] : stageSamplers) {
            replaceName(r.glsl, from, to);
        }
        // Stored after the renames above, so a later pass that finds this entry gets the final
        // names.
        done.push_back({key, stage, std::move(r)});
        result = &done.back().result;
        return Result::success();
    };
    done.reserve(64);
    for (const HlslTechnique& ht : file.techniques) {
        EffectFileTechnique t;
        t.name = ht.name;
        t.line = ht.line;
        for (const HlslPass& hp : ht.passes) {
            EffectFilePass p;
            p.name = hp.name;
            p.states = hp.states;
            p.line = hp.line;
            // A pass without either shader only sets states, and its program texts stay empty.
            if (hp.hasVertex || hp.hasPixel) {
                const HlslStageResult *vs = nullptr, *ps = nullptr;
                if (hp.hasVertex)
                    if (Result r = translate(hp.vertex, ShaderStage::Vertex, vs); !r) return r;
                if (hp.hasPixel)
                    if (Result r = translate(hp.pixel, ShaderStage::Fragment, ps); !r) return r;
                // Matches the program fragmentProgram makes without a pixel shader, which reads
                // qv_v_COLOR0; the vertex program must write it or the two would not link.
                const std::vector<HlslVarying> none{{"COLOR0", "vec4"}};
                p.vertexSource = vertexProgram(vs, ps ? ps->inputs : none);
                p.fragmentSource = fragmentProgram(ps);
            }
            t.passes.push_back(std::move(p));
        }
        out.techniques.push_back(std::move(t));
    }
    return Result::success();
}

Result CreateHlslEffect(Device& device, std::string_view text, std::string_view path, const ShaderTranslator& translator,
                        Effect*& out) {
    // Set first, so a failed translation leaves the caller with null.
    out = nullptr;
    EffectFile file;
    if (Result made = translateHlslEffect(text, path, translator, file); !made) return made;
    return CreateEffectFromDescription(device, file, path, out);
}

}  // namespace qv::gfx
