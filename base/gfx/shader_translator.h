#pragma once
// The service that turns the shader code of an effect file in the Direct3D 9 syntax into GLSL 3.30 for
// our devices. The backend (glslang and SPIRV-Cross) lives in platform/; the effect layer reaches it
// through the Platform bundle and composes the programs itself.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace qv::gfx {

enum class ShaderStage : std::uint8_t { Vertex, Fragment };

struct HlslStageRequest {
    std::string_view code;      // the effect's shader code, effect-only constructs blanked out
    std::string_view fileName;  // for messages: "<file>(<line>): ..."
    std::string_view entry;     // the function the pass compiles
    ShaderStage stage = ShaderStage::Vertex;
};

// How a global of the effect is kept for the program: every global is one of our value kinds, so the
// GLSL names it `qv_u_<name>` with the kind's GLSL type and converts where the code reads it.
enum class HlslGlobalKind : std::uint8_t { Bool, Int, Float, Vector, Matrix };

struct HlslGlobal {
    std::string name;
    HlslGlobalKind kind = HlslGlobalKind::Float;
    std::uint32_t elements = 0;  // 0: not an array
};

struct HlslVarying {
    std::string semantic;  // upper case with its index: "TEXCOORD0", "COLOR0"
    std::string glslType;  // "vec4", "vec2", "float" ...
};

struct HlslStageResult {
    // The stage's GLSL without its version line: uniforms `qv_u_<global>`, samplers `qv_s_<sampler>`,
    // inputs and outputs between the stages `qv_v_<SEMANTIC>`, vertex inputs at the device's locations,
    // the fragment colour at location 0, and the entry renamed `qv_stage_main`. A vertex stage's clip
    // position is in `qv_OutPosition` (Direct3D's convention; the caller maps it).
    std::string glsl;
    std::vector<HlslGlobal> globals;    // the globals the stage reads
    std::vector<std::string> samplers;  // the sampler names the stage reads
    std::vector<HlslVarying> inputs, outputs;  // between the stages (vertex inputs not listed)
};

class ShaderTranslator {
public:
    virtual ~ShaderTranslator() = default;
    // Fails as BadFormat with the compiler's text ("<file>(<line>): ...") or as Unsupported naming what
    // our device cannot run.
    virtual Result translateHlsl(const HlslStageRequest& request, HlslStageResult& out) const = 0;
};

}  // namespace qv::gfx
