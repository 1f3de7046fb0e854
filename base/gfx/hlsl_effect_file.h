#pragma once
// The reader of effect files in the Direct3D 9 syntax (docs/effects.md): parameters with their types,
// semantics, annotations and start values; texture objects and sampler_state blocks; techniques of
// passes with their render states and compiled shaders; #include, #define and comments. It needs no
// device and no compiler: the shader code comes out as text for the translator, with every construct
// only an effect has blanked out so that its lines keep their numbers.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/gfx/effect.h"
#include "base/gfx/effect_file.h"
#include "base/gfx/shader_program.h"
#include "base/gfx/shader_translator.h"

namespace qv::gfx {

constexpr std::uint32_t kMaxHlslIncludeDepth = 8;
constexpr std::uint32_t kMaxHlslSamplers = 8;
// Direct3D 9's vertex shaders have 256 constant registers; a file asking more is refused.
constexpr std::uint32_t kMaxHlslConstantFloats = 256 * 4;

struct HlslParameter {
    std::string name;
    std::string typeName;  // as written: "float4x4", "float3", "texture"
    ParameterType type = ParameterType::Float;
    HlslGlobalKind storage = HlslGlobalKind::Float;  // not for textures
    std::uint32_t elements = 0;
    std::vector<float> initial;  // floats of the stored kind, or empty
    std::string semantic;
    std::vector<std::string> annotations;  // "string UIName = \"x\"" as written
    int line = 0;
};

struct HlslSampler {
    std::string name;
    std::string texture;  // the texture parameter it reads ("" when the sampler is a parameter itself)
    ShaderSampler state;
    int stage = -1;  // register(s0) or (s1) without a texture: reads the device's texture stage
    int line = 0;
};

struct HlslShaderCall {
    std::string profile;  // "vs_2_0"
    std::string entry;
    std::vector<std::string> arguments;  // compile-time arguments, as written
    std::string file;                    // the file the statement is in (an included one, maybe)
    int line = 0;
};

// A function of the code, as the effect's compile statements need it: an entry given arguments is called
// through a function of its own whose uniform parameters are those arguments.
struct HlslFunctionParameter {
    std::string text;  // as written: "in float4 pos : POSITION"
    std::string name;
    bool isUniform = false;
};

struct HlslFunction {
    std::string name;
    std::string returnType;  // as written
    std::string semantic;    // the text after the parameter list (": COLOR0"), or empty
    std::vector<HlslFunctionParameter> parameters;
    int line = 0;
};

struct HlslPass {
    std::string name;
    std::vector<EffectFileState> states;
    bool hasVertex = false, hasPixel = false;
    HlslShaderCall vertex, pixel;
    int line = 0;
};

struct HlslTechnique {
    std::string name;
    std::vector<HlslPass> passes;
    int line = 0;
};

struct HlslEffectFile {
    std::vector<HlslParameter> parameters;
    std::vector<HlslSampler> samplers;
    std::vector<HlslTechnique> techniques;
    std::vector<HlslFunction> functions;
    std::string code;  // for the translator, with #line lines naming the files
};

// Reads an included file by the name the #include gives; the caller keeps names inside the data folder.
using HlslIncludeReader = std::function<Result(std::string_view name, std::string& text)>;

// `name` stands for the file in messages: "<name>(<line>): <why>". What the syntax allows but our
// devices cannot run is refused as Unsupported, naming the line and what is missing.
Result readHlslEffectFile(std::string_view text, std::string_view name, const HlslIncludeReader& includes,
                          HlslEffectFile& out);

}  // namespace qv::gfx
