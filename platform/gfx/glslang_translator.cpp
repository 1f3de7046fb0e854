/*
 * Turns one HLSL shader stage into a GLSL fragment for the effect layer, with a disk cache in
 * front of the work. A request is hashed to a file name. A readable cache file answers it at once,
 * and otherwise glslang makes SPIR-V, the optimizer unrolls loops, SPIRV-Cross is given the effect
 * layer's names and prints GLSL, and text edits turn the constant block into plain uniforms. The
 * order matters: names and decorations are set before SPIRV-Cross prints, and the text edits
 * search for those very names. Successful results are written back to the cache, failures are not.
 */
#include "platform/gfx/glslang_translator.h"

#include "base/fs/user_folders.h"

#include <glslang/Public/ResourceLimits.h>
#include <glslang/Public/ShaderLang.h>
#include <glslang/SPIRV/GlslangToSpv.h>
#include <spirv-tools/optimizer.hpp>
#include <spirv_cross/spirv_cross_c.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sstream>

namespace qv::gfx {

namespace {

// Changes ASCII letters only, so the result does not depend on the locale.
std::string upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return s;
}

// "TEXCOORD" is "TEXCOORD0", "SV_Target" is "COLOR0", "SV_Position" is "POSITION0".
std::string canonicalSemantic(const char* raw) {
    // A null or empty semantic ends up as "0", which compile() tests for to report a vertex input
    // without a semantic.
    std::string s = upper(raw ? raw : "");
    if (s == "SV_POSITION") s = "POSITION";
    // Matches by prefix to keep the index: "SV_Target1" becomes "COLOR1", while plain "SV_Target"
    // leaves "COLOR" and gets its 0 below.
    if (s.rfind("SV_TARGET", 0) == 0) s = "COLOR" + s.substr(9);
    if (s == "SV_DEPTH") s = "DEPTH";
    if (s.empty() || !(s.back() >= '0' && s.back() <= '9')) s += '0';
    return s;
}

// Where our devices feed each vertex element (the layout every program of theirs shares).
// The names are the effect layer's, which feeds pre-transformed vertices past the vertex shader.
int vertexLocation(const std::string& semantic, const char*& name) {
    // The semantics here must be in canonicalSemantic's form, upper case with an index. Both
    // position semantics share location 0. The names are string literals, so the pointer handed
    // back through `name` stays valid.
    static const struct {
        const char* semantic;
        int location;
        const char* name;
    } kInputs[] = {{"POSITION0", 0, "qv_Position"},    {"POSITIONT0", 0, "qv_Position"}, {"BLENDWEIGHT0", 1, "qv_BlendWeight"},
                   {"BLENDINDICES0", 2, "qv_BlendIndices"}, {"NORMAL0", 3, "qv_Normal"}, {"COLOR0", 4, "qv_Color0"},
                   {"COLOR1", 5, "qv_Color1"},         {"TEXCOORD0", 6, "qv_TexCoord0"}, {"TEXCOORD1", 7, "qv_TexCoord1"},
                   {"TANGENT0", 8, "qv_Tangent"}};
    for (const auto& i : kInputs)
        if (semantic == i.semantic) {
            name = i.name;
            return i.location;
        }
    // Not in the table, as with "TEXCOORD2": `name` is left untouched and the caller has to refuse
    // the input.
    return -1;
}

// glslang's "ERROR: file:12: text" as "file(12): text".
std::string compilerText(const char* log) {
    // Works line by line, so several errors stay several lines: "ERROR: a.fx:12: bad" loses its
    // prefix, the text between the two colons is "12", and the line becomes "a.fx(12): bad".
    std::istringstream in(log ? log : "");
    std::string line, out;
    while (std::getline(in, line)) {
        if (line.rfind("ERROR: ", 0) == 0) {
            line = line.substr(7);
            const std::size_t colon = line.find(':');
            if (colon != std::string::npos) {
                const std::size_t colon2 = line.find(':', colon + 1);
                const std::string number = colon2 == std::string::npos ? "" : line.substr(colon + 1, colon2 - colon - 1);
                // Rewrites only when digits alone stand between the first two colons. Other
                // messages, such as one whose file name itself has a colon, keep their text after
                // the prefix is cut.
                if (!number.empty() && number.find_first_not_of("0123456789") == std::string::npos)
                    line = line.substr(0, colon) + "(" + number + "):" + line.substr(colon2 + 1);
            }
            // Drops the closing line that merely counts the errors.
            if (line.find("compilation errors") != std::string::npos) continue;
        } else if (line.find("HLSL parsing failed") != std::string::npos || line.empty()) {
            continue;
        }
        out += line + "\n";
    }
    while (!out.empty() && out.back() == '\n') out.pop_back();
    // A failure still carries a message when the log is empty or held nothing but dropped lines.
    return out.empty() ? "the shader does not compile" : out;
}

// Owns the SPIRV-Cross context, so the many early returns in compile() release it. Destroying it
// also frees the compiler, the resource lists and the strings obtained from it, so whatever must
// last is copied first.
struct Context {
    spvc_context ctx = nullptr;
    ~Context() {
        if (ctx) spvc_context_destroy(ctx);
    }
};

// Names a scalar or vector type: a float base with size 3 gives "vec3", size 1 gives "float".
// Other base types give an empty string.
std::string glslType(spvc_type t) {
    const unsigned n = spvc_type_get_vector_size(t);
    switch (spvc_type_get_basetype(t)) {
        case SPVC_BASETYPE_FP32: return n == 1 ? "float" : "vec" + std::to_string(n);
        case SPVC_BASETYPE_INT32: return n == 1 ? "int" : "ivec" + std::to_string(n);
        case SPVC_BASETYPE_UINT32: return n == 1 ? "uint" : "uvec" + std::to_string(n);
        case SPVC_BASETYPE_BOOLEAN: return n == 1 ? "bool" : "bvec" + std::to_string(n);
        default: return "";
    }
}

// Replaces every `from` that is a whole name by `to`.
void replaceName(std::string& text, const std::string& from, const std::string& to) {
    // The characters on both sides are checked, so replacing "main" leaves "domain" alone. The
    // search goes on behind the inserted text, so a `to` that contains `from` is not replaced
    // again and the loop ends.
    std::size_t at = 0;
    auto identChar = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'; };
    while ((at = text.find(from, at)) != std::string::npos) {
        const bool startOk = at == 0 || !identChar(text[at - 1]);
        const bool endOk = at + from.size() >= text.size() || !identChar(text[at + from.size()]);
        if (startOk && endOk) {
            text.replace(at, from.size(), to);
            at += to.size();
        } else {
            at += from.size();
        }
    }
}

// An empty result means no caching, which happens for "-" and also when no user cache folder is
// known.
std::string cacheFolderFor(std::string folder) {
    if (folder == "-") return {};
    if (!folder.empty()) return folder;
    const std::string cache = userCacheFolder();
    return cache.empty() ? std::string() : cache + "/effects";
}

// FNV-1a over what decides the result, as the cache file's name.
std::string cacheKey(const HlslStageRequest& r) {
    std::uint64_t h = 1469598103934665603ull;
    auto mix = [&](std::string_view s) {
        for (unsigned char c : s) h = (h ^ c) * 1099511628211ull;
        // Closes each field with a byte that UTF-8 text cannot contain, so "ab" followed by "c"
        // does not hash like "a" followed by "bc".
        h = (h ^ 0xFF) * 1099511628211ull;
    };
    // Old files are not deleted; a new tag gives new names, so they are just no longer found. This
    // is needed too when the order of HlslGlobalKind changes, since the files hold its numbers.
    mix("qv-hlsl-2");  // raised when the translation changes
    mix(r.code);
    mix(r.fileName);
    mix(r.entry);
    mix(r.stage == ShaderStage::Vertex ? "v" : "f");
    // 16 hex digits and the terminator fit well within 32 characters.
    char name[32];
    std::snprintf(name, sizeof name, "%016llx", static_cast<unsigned long long>(h));
    return name;
}

// The cache file: lines "G name kind elements", "S name", "I sem type", "O sem type", then "--" and the GLSL.
std::string serialize(const HlslStageResult& r) {
    // The fields are split at blanks on reading, so names and semantics must not contain any. A
    // float2 TEXCOORD0 input is written as "I TEXCOORD0 vec2".
    std::string s;
    for (const HlslGlobal& g : r.globals)
        s += "G " + g.name + " " + std::to_string(int(g.kind)) + " " + std::to_string(g.elements) + "\n";
    for (const std::string& n : r.samplers) s += "S " + n + "\n";
    for (const HlslVarying& v : r.inputs) s += "I " + v.semantic + " " + v.glslType + "\n";
    for (const HlslVarying& v : r.outputs) s += "O " + v.semantic + " " + v.glslType + "\n";
    return s + "--\n" + r.glsl;
}

// Reads what serialize() wrote and succeeds only on reaching the "--" line, so a file that ends
// within the records is refused. On false, `r` may already hold some records and the caller must
// reset it.
bool deserialize(const std::string& s, HlslStageResult& r) {
    std::istringstream in(s);
    std::string line;
    while (std::getline(in, line)) {
        if (line == "--") {
            // The GLSL is cut from the whole string, not read by lines, to keep it byte for byte.
            // In "S a\n--\nvoid" the separator is found at 3 and the body starts at 7. Without
            // records the file begins with "--\n" and the body starts at 3.
            const std::size_t at = s.find("\n--\n");
            const std::size_t body = at == std::string::npos ? 3 : at + 4;
            if (s.compare(0, 3, "--\n") != 0 && at == std::string::npos) return false;
            r.glsl = s.substr(body);
            return true;
        }
        std::istringstream w(line);
        std::string tag, a, b;
        w >> tag >> a;
        if (tag == "G") {
            int kind = 0;
            std::uint32_t elements = 0;
            w >> kind >> elements;
            // compile() uses the kind as an index into its type names, so a number out of range
            // makes the cache file invalid. The check relies on Matrix being the last kind.
            if (kind < 0 || kind > int(HlslGlobalKind::Matrix)) return false;
            r.globals.push_back({a, HlslGlobalKind(kind), elements});
        } else if (tag == "S") {
            r.samplers.push_back(a);
        } else if (tag == "I" || tag == "O") {
            w >> b;
            (tag == "I" ? r.inputs : r.outputs).push_back({a, b});
        } else {
            return false;
        }
    }
    return false;
}

// Appends to `out`, which should come in empty. A file of exactly 4 MiB is accepted, a larger one
// is refused, and reading stops soon after the limit instead of loading it whole.
bool readWhole(const std::string& path, std::string& out) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    char buf[65536];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) {
        out.append(buf, n);
        if (out.size() > (4u << 20)) break;
    }
    std::fclose(f);
    return out.size() <= (4u << 20);
}

void makeFolders(const std::string& path) {
    // Creates the parents first: "/a/b" makes "/a" and then "/a/b". Starting at 1 skips the
    // leading slash. Results are ignored because a folder that exists also reports an error; if
    // one is really lacking, opening the cache file fails and nothing is cached.
    for (std::size_t i = 1; i <= path.size(); ++i)
        if (i == path.size() || path[i] == '/') ::mkdir(path.substr(0, i).c_str(), 0755);
}

}  // namespace

// glslang needs its process-wide set-up before a shader is parsed. The destructor undoes it, and
// as the class cannot be copied, each set-up has one matching end.
GlslangTranslator::GlslangTranslator(std::string cacheFolder) : cache_(cacheFolderFor(std::move(cacheFolder))) {
    glslang::InitializeProcess();
}

GlslangTranslator::~GlslangTranslator() { glslang::FinalizeProcess(); }

Result GlslangTranslator::translateHlsl(const HlslStageRequest& request, HlslStageResult& out) const {
    // Starts from an empty result, since both deserialize() and compile() append to the lists.
    out = HlslStageResult{};
    const std::string file = cache_.empty() ? std::string() : cache_ + "/" + cacheKey(request) + ".glsl";
    if (!file.empty()) {
        std::string text;
        if (readWhole(file, text) && deserialize(text, out)) return Result::success();
        // A damaged cache file may have left some records behind. Without this reset compile()
        // would add its own after them.
        out = HlslStageResult{};
    }
    // From here on the cache cannot change the outcome: failing to write it is ignored and the
    // compile result is returned.
    Result made = compile(request, out);
    if (made && !file.empty()) {
        // Written beside and renamed, so a reader never sees half a file.
        makeFolders(cache_);
        // The process id keeps two processes that translate the same shader from writing into one
        // part file.
        const std::string part = file + ".part" + std::to_string(::getpid());
        if (std::FILE* f = std::fopen(part.c_str(), "wb")) {
            const std::string text = serialize(out);
            const bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
            // fclose comes first in the condition, so the file is closed even after a short write.
            // Its result counts because buffered data may fail to reach the disk only then.
            if (std::fclose(f) == 0 && ok)
                std::rename(part.c_str(), file.c_str());
            else
                std::remove(part.c_str());
        }
    }
    return made;
}

// Does the whole translation without the cache. It expects `out` to be empty, because globals and
// members are matched by index further down. On failure `out` may hold some inputs or globals, but
// no GLSL.
Result GlslangTranslator::compile(const HlslStageRequest& request, HlslStageResult& out) const {
    const bool vertex = request.stage == ShaderStage::Vertex;
    const EShLanguage lang = vertex ? EShLangVertex : EShLangFragment;
    // These copies provide terminated strings. glslang keeps the pointers it is given, so the
    // copies must live as long as the shader object.
    const std::string name(request.fileName), entry(request.entry);
    const std::string code(request.code);
    glslang::TShader shader(lang);
    const char* source = code.c_str();
    const int length = int(code.size());
    const char* names[] = {name.c_str()};
    shader.setStringsWithLengthsAndNames(&source, &length, names, 1);
    shader.setEntryPoint(entry.c_str());
    shader.setSourceEntryPoint(entry.c_str());
    shader.setEnvInput(glslang::EShSourceHlsl, lang, glslang::EShClientOpenGL, 100);
    shader.setEnvClient(glslang::EShClientOpenGL, glslang::EShTargetOpenGL_450);
    shader.setEnvTarget(glslang::EShTargetSpv, glslang::EShTargetSpv_1_0);
    // Makes glslang record the HLSL semantics in the SPIR-V. The input and output loops below read
    // them, and without them each semantic would come out as "0".
    shader.setEnvTargetHlslFunctionality1();
    // Gives provisional locations and bindings to whatever the source leaves without. The loops
    // below remove or replace them.
    shader.setAutoMapLocations(true);
    shader.setAutoMapBindings(true);
    const EShMessages messages = EShMessages(EShMsgReadHlsl | EShMsgHlslDX9Compatible | EShMsgHlslLegalization);
    if (!shader.parse(GetDefaultResources(), 100, false, messages))
        return Result::failure(FailureKind::BadFormat, compilerText(shader.getInfoLog()));
    // Declared after the shader so that it is destroyed first; glslang requires a shader to
    // outlive the program it was added to.
    glslang::TProgram program;
    program.addShader(&shader);
    if (!program.link(messages)) return Result::failure(FailureKind::BadFormat, compilerText(program.getInfoLog()));
    std::vector<unsigned> spirv;
    glslang::SpvOptions options;
    options.disableOptimizer = false;
    options.validate = false;
    glslang::GlslangToSpv(*program.getIntermediate(lang), spirv, &options);

    // Loops must end: those with constant bounds are unrolled, and any loop left is refused.
    {
        // The unroller takes only loops marked for it: every loop is (its bound was checked in the source).
        for (std::size_t i = 5; i < spirv.size();) {
            const unsigned words = spirv[i] >> 16, op = spirv[i] & 0xFFFF;
            if (words == 0 || i + words > spirv.size()) break;
            // The fourth word is the loop control: bit 0 asks for unrolling, bit 1 forbids it. A
            // control of 0 or 2 thus becomes 1.
            if (op == 246 /* OpLoopMerge */ && words >= 4) spirv[i + 3] = (spirv[i + 3] & ~2u) | 1u;
            i += words;
        }
        spvtools::Optimizer opt(SPV_ENV_UNIVERSAL_1_0);
        opt.SetMessageConsumer([](spv_message_level_t, const char*, const spv_position_t&, const char*) {});
        // The first round simplifies variables and constants so that the unroller can recognise a
        // loop's bounds. The second, after unrolling, folds the copied bodies.
        opt.RegisterPerformancePasses();
        opt.RegisterPass(spvtools::CreateLoopUnrollPass(true));
        opt.RegisterPerformancePasses();
        spvtools::OptimizerOptions runOptions;
        runOptions.set_run_validator(false);
        std::vector<unsigned> unrolled;
        // If the optimizer fails, the earlier SPIR-V is kept, and any loop in it is caught by the
        // scan below.
        if (opt.Run(spirv.data(), spirv.size(), &unrolled, runOptions)) spirv.swap(unrolled);
        for (std::size_t i = 5; i < spirv.size();) {
            const unsigned words = spirv[i] >> 16, op = spirv[i] & 0xFFFF;
            if (words == 0) break;
            // A loop that was fully unrolled leaves no merge instruction, so one found here means
            // a loop remains, for example one that counts up to a uniform.
            if (op == 246 /* OpLoopMerge */)
                return Result::failure(FailureKind::Unsupported,
                                       name + ": " + entry +
                                           " has a loop without a constant bound (a loop index with a constant start, "
                                           "bound and step is required)");
            i += words;
        }
    }

    Context c;
    if (spvc_context_create(&c.ctx) != SPVC_SUCCESS) return Result::failure(FailureKind::NoDevice, "SPIRV-Cross");
    spvc_parsed_ir ir = nullptr;
    spvc_compiler compiler = nullptr;
    if (spvc_context_parse_spirv(c.ctx, spirv.data(), spirv.size(), &ir) != SPVC_SUCCESS ||
        spvc_context_create_compiler(c.ctx, SPVC_BACKEND_GLSL, ir, SPVC_CAPTURE_MODE_TAKE_OWNERSHIP, &compiler) != SPVC_SUCCESS)
        return Result::failure(FailureKind::BadFormat, name + ": " + spvc_context_get_last_error_string(c.ctx));
    spvc_resources resources = nullptr;
    spvc_compiler_create_shader_resources(compiler, &resources);
    const spvc_reflected_resource* list = nullptr;
    std::size_t count = 0;
    const std::string where = name + ": " + entry + ": ";

    spvc_resources_get_resource_list_for_type(resources, SPVC_RESOURCE_TYPE_STAGE_INPUT, &list, &count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::string sem = canonicalSemantic(spvc_compiler_get_decoration_string(compiler, list[i].id, SpvDecorationHlslSemanticGOOGLE));
        // Drops the automatic location: varyings are joined by name between the stages, and vertex
        // inputs get their fixed location below.
        spvc_compiler_unset_decoration(compiler, list[i].id, SpvDecorationLocation);
        if (vertex) {
            const char* inputName = nullptr;
            const int location = vertexLocation(sem, inputName);
            if (location < 0)
                return Result::failure(FailureKind::Unsupported,
                                       where + (sem == "0" ? std::string("a vertex input has no semantic")
                                                           : "the vertex input " + sem + " is not one our vertex formats carry"));
            spvc_compiler_set_decoration(compiler, list[i].id, SpvDecorationLocation, unsigned(location));
            spvc_compiler_set_name(compiler, list[i].id, inputName);
        } else {
            // Compares prefixes because canonicalSemantic has already added an index, as in
            // "VPOS0".
            if (sem.rfind("VPOS", 0) == 0 || sem.rfind("VFACE", 0) == 0 || sem.rfind("POSITION", 0) == 0)
                return Result::failure(FailureKind::Unsupported, where + "the pixel input " + sem + " is not supported");
            // Must be the same name the vertex stage gives its output of that semantic, for
            // example "qv_v_TEXCOORD0".
            spvc_compiler_set_name(compiler, list[i].id, ("qv_v_" + sem).c_str());
            out.inputs.push_back({sem, glslType(spvc_compiler_get_type_handle(compiler, list[i].type_id))});
        }
    }
    spvc_resources_get_resource_list_for_type(resources, SPVC_RESOURCE_TYPE_STAGE_OUTPUT, &list, &count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::string sem = canonicalSemantic(spvc_compiler_get_decoration_string(compiler, list[i].id, SpvDecorationHlslSemanticGOOGLE));
        spvc_compiler_unset_decoration(compiler, list[i].id, SpvDecorationLocation);
        if (vertex) {
            // The position is not a varying, so it is renamed but not listed in out.outputs.
            if (sem == "POSITION0") {
                spvc_compiler_set_name(compiler, list[i].id, "qv_OutPosition");
                continue;
            }
            if (sem.rfind("PSIZE", 0) == 0 || sem.rfind("FOG", 0) == 0) continue;  // the device draws no point sizes or fog here
            spvc_compiler_set_name(compiler, list[i].id, ("qv_v_" + sem).c_str());
            out.outputs.push_back({sem, glslType(spvc_compiler_get_type_handle(compiler, list[i].type_id))});
        } else {
            // "SV_Target" and "COLOR" both arrive as COLOR0; "SV_Target1" arrives as COLOR1 and is
            // refused.
            if (sem != "COLOR0")
                return Result::failure(FailureKind::Unsupported, where + "the pixel output " + sem +
                                                                     " is not supported (one colour target)");
            spvc_compiler_set_decoration(compiler, list[i].id, SpvDecorationLocation, 0);
            spvc_compiler_set_name(compiler, list[i].id, "qv_FragColor");
        }
    }

    struct Member {
        std::string name, expression;
    };
    // Runs parallel to out.globals: entry i holds the GLSL expression that stands for global i
    // wherever the shader reads it.
    std::vector<Member> members;
    spvc_resources_get_resource_list_for_type(resources, SPVC_RESOURCE_TYPE_UNIFORM_BUFFER, &list, &count);
    // glslang gathers loose globals into one uniform block, so a second block can only come from
    // the source.
    if (count > 1) return Result::failure(FailureKind::Unsupported, where + "constant buffers are not Direct3D 9 syntax");
    for (std::size_t i = 0; i < count; ++i) {
        spvc_type block = spvc_compiler_get_type_handle(compiler, list[i].base_type_id);
        const unsigned n = spvc_type_get_num_member_types(block);
        for (unsigned m = 0; m < n; ++m) {
            // Plain uniforms carry no row-major layout, so the members are marked column-major to
            // let SPIRV-Cross print simple matrix reads.
            spvc_compiler_unset_member_decoration(compiler, list[i].base_type_id, m, SpvDecorationRowMajor);
            spvc_compiler_set_member_decoration(compiler, list[i].base_type_id, m, SpvDecorationColMajor, 0);
            spvc_type t = spvc_compiler_get_type_handle(compiler, spvc_type_get_member_type(block, m));
            HlslGlobal g;
            g.name = spvc_compiler_get_member_name(compiler, list[i].base_type_id, m);
            if (spvc_type_get_num_array_dimensions(t) > 1)
                return Result::failure(FailureKind::Unsupported, where + g.name + ": arrays of arrays are not supported");
            // For an array, `elements` gets its length; the code below takes zero to mean that the
            // global is no array.
            if (spvc_type_get_num_array_dimensions(t) == 1) {
                if (!spvc_type_array_dimension_is_literal(t, 0))
                    return Result::failure(FailureKind::Unsupported, where + g.name + ": an array needs a constant bound");
                g.elements = spvc_type_get_array_dimension(t, 0);
            }
            // The vector size is the number of rows of one column. A scalar has 1 and 1, a vec3
            // has 3 rows and 1 column.
            const unsigned rows = spvc_type_get_vector_size(t), cols = spvc_type_get_columns(t);
            const spvc_basetype base = spvc_type_get_basetype(t);
            const std::string u = "qv_u_" + g.name;
            std::string expr = u;
            if (base == SPVC_BASETYPE_FP32 && cols == 1 && rows == 1) {
                g.kind = HlslGlobalKind::Float;
            } else if (base == SPVC_BASETYPE_INT32 && cols == 1 && rows == 1) {
                g.kind = HlslGlobalKind::Int;
            } else if ((base == SPVC_BASETYPE_UINT32 || base == SPVC_BASETYPE_BOOLEAN) && cols == 1 && rows == 1 && !g.elements) {
                g.kind = HlslGlobalKind::Bool;
                // A bool inside a block is held as uint in SPIR-V, but the uniform is declared
                // bool, so reads are converted back to the type the expression around them
                // expects.
                expr = base == SPVC_BASETYPE_UINT32 ? "uint(" + u + ")" : u;
            } else if (base == SPVC_BASETYPE_FP32 && cols == 1) {
                g.kind = HlslGlobalKind::Vector;
                // Shorter vectors are kept in a vec4 and cut when read: a float3 gTint is declared
                // "uniform vec4 qv_u_gTint" and read as "qv_u_gTint.xyz". Arrays are refused
                // because the expression replaces just the name, and an index after ".xyz" would
                // pick a component, not an element.
                if (rows != 4) {
                    if (g.elements) return Result::failure(FailureKind::Unsupported, where + g.name + ": arrays of float4 only");
                    expr = u + (rows == 2 ? ".xy" : ".xyz");
                }
            } else if (base == SPVC_BASETYPE_FP32 && cols >= 2) {
                g.kind = HlslGlobalKind::Matrix;
                if (rows != 4 || cols != 4) {
                    if (g.elements) return Result::failure(FailureKind::Unsupported, where + g.name + ": arrays of float4x4 only");
                    // Smaller matrices are kept in a mat4 and cut by a constructor. GLSL names
                    // columns first, so 3 columns of 4 rows give "mat3x4(qv_u_M)" and 3 by 3 gives
                    // "mat3(qv_u_M)". As with vectors, an index behind it would not reach an array
                    // element.
                    expr = (cols == rows ? "mat" + std::to_string(cols)
                                         : "mat" + std::to_string(cols) + "x" + std::to_string(rows)) + "(" + u + ")";
                }
            } else {
                return Result::failure(FailureKind::Unsupported, where + g.name + " has a type this device cannot keep");
            }
            // Both lists must grow together, because the replacement below uses one index for
            // both.
            members.push_back({g.name, expr});
            out.globals.push_back(std::move(g));
        }
        // Fixed names for the block and its type; the text edits after printing look for exactly
        // these.
        spvc_compiler_set_name(compiler, list[i].id, "qv_G");
        spvc_compiler_set_name(compiler, list[i].base_type_id, "qv_GlobalBlock");
    }
    spvc_resources_get_resource_list_for_type(resources, SPVC_RESOURCE_TYPE_SEPARATE_IMAGE, &list, &count);
    if (count) return Result::failure(FailureKind::Unsupported, where + "textures are read through samplers (sampler2D, tex2D)");
    spvc_resources_get_resource_list_for_type(resources, SPVC_RESOURCE_TYPE_SAMPLED_IMAGE, &list, &count);
    for (std::size_t i = 0; i < count; ++i) {
        spvc_type t = spvc_compiler_get_type_handle(compiler, list[i].type_id);
        // Refuses cube and volume samplers.
        if (spvc_type_get_image_dimension(t) != SpvDim2D)
            return Result::failure(FailureKind::Unsupported, where + std::string(list[i].name) + ": 2D samplers only");
        out.samplers.emplace_back(list[i].name);
        // GLSL 3.30 has no binding qualifier in its core, so the sampler is left to be found by
        // its name.
        spvc_compiler_unset_decoration(compiler, list[i].id, SpvDecorationBinding);
        spvc_compiler_set_name(compiler, list[i].id, ("qv_s_" + std::string(list[i].name)).c_str());
    }

    spvc_compiler_options o = nullptr;
    spvc_compiler_create_compiler_options(compiler, &o);
    spvc_compiler_options_set_uint(o, SPVC_COMPILER_OPTION_GLSL_VERSION, 330);
    spvc_compiler_options_set_bool(o, SPVC_COMPILER_OPTION_GLSL_ES, SPVC_FALSE);
    spvc_compiler_options_set_bool(o, SPVC_COMPILER_OPTION_GLSL_ENABLE_420PACK_EXTENSION, SPVC_FALSE);
    // Prints the block as a struct and one uniform of that type, a form the edits below can take
    // apart.
    spvc_compiler_options_set_bool(o, SPVC_COMPILER_OPTION_GLSL_EMIT_UNIFORM_BUFFER_AS_PLAIN_UNIFORMS, SPVC_TRUE);
    spvc_compiler_install_compiler_options(compiler, o);
    const char* glsl = nullptr;
    if (spvc_compiler_compile(compiler, &glsl) != SPVC_SUCCESS)
        return Result::failure(FailureKind::Unsupported, where + spvc_context_get_last_error_string(c.ctx));
    // Copies the text, which belongs to the SPIRV-Cross context and would go with it.
    std::string text = glsl;

    // The version line goes (the effect layer writes its own); the block becomes plain uniforms.
    if (text.rfind("#version", 0) == 0) text.erase(0, text.find('\n') + 1);
    // Removes the struct up to its closing "};". A shader without globals has neither this nor the
    // uniform, and both steps then do nothing.
    if (const std::size_t s = text.find("struct qv_GlobalBlock"); s != std::string::npos) {
        const std::size_t e = text.find("};", s);
        if (e != std::string::npos) text.erase(s, e + 2 - s);
    }
    if (const std::size_t u = text.find("uniform qv_GlobalBlock qv_G;"); u != std::string::npos)
        text.erase(u, std::strlen("uniform qv_GlobalBlock qv_G;"));
    std::string declarations;
    for (std::size_t i = 0; i < out.globals.size(); ++i) {
        const HlslGlobal& g = out.globals[i];
        // Indexed by the number of the kind, so the order must match HlslGlobalKind. Vectors and
        // matrices are declared in full size whatever the source used; a matrix array M of 8
        // becomes "uniform mat4 qv_u_M[8];".
        static const char* kTypes[] = {"bool", "int", "float", "vec4", "mat4"};
        declarations += std::string("uniform ") + kTypes[int(g.kind)] + " qv_u_" + g.name +
                        (g.elements ? "[" + std::to_string(g.elements) + "]" : "") + ";\n";
        const std::string from = "qv_G." + g.name;
        std::size_t at = 0;
        while ((at = text.find(from, at)) != std::string::npos) {
            const std::size_t after = at + from.size();
            const char next = after < text.size() ? text[after] : ' ';
            // The match is only the start of a longer name: with globals "a" and "ab", looking for
            // "qv_G.a" also hits "qv_G.ab", which has to wait for its own turn.
            if ((next >= 'A' && next <= 'Z') || (next >= 'a' && next <= 'z') || (next >= '0' && next <= '9') || next == '_') {
                at = after;
                continue;
            }
            text.replace(at, from.size(), members[i].expression);
            at += members[i].expression.size();
        }
    }
    // Member reads are gone by now, so what is left uses the block as a whole, for example by
    // passing it to a function. The search also finds a left-over "qv_GlobalBlock", which begins
    // with the same letters.
    if (text.find("qv_G") != std::string::npos)
        return Result::failure(FailureKind::Unsupported, where + "the constants are used in a way this device cannot map");
    // The position goes to an ordinary global instead of the built-in, so the code around this
    // stage can read it and decide what to write to gl_Position.
    if (vertex && text.find("gl_Position") != std::string::npos) {
        replaceName(text, "gl_Position", "qv_OutPosition");
        declarations += "vec4 qv_OutPosition;\n";
    }
    // The result is a part of a shader, not a whole one: with no version line and its entry
    // renamed, it can be placed in a shader that has its own main.
    replaceName(text, "main", "qv_stage_main");
    // Declarations come first because GLSL requires a name to be declared before it is used.
    out.glsl = declarations + text;
    return Result::success();
}

}  // namespace qv::gfx
