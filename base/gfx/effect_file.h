#pragma once
// The reader of our effect file format (docs/effects.md): text in, a checked description out. It
// needs no device, so the fuzz target and the tools use it as the effect layer does.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/gfx/device_types.h"
#include "base/gfx/effect.h"
#include "base/gfx/shader_program.h"

namespace qv::gfx {

// Limits of the format: a file beyond them is refused with a syntax error, never cut short.
constexpr std::size_t kMaxEffectFileBytes = 1u << 20;
constexpr std::uint32_t kMaxEffectParameters = 256;
constexpr std::uint32_t kMaxEffectArrayBound = 256;
constexpr std::uint32_t kMaxEffectTextures = 8;
constexpr std::uint32_t kMaxEffectTechniques = 64;
constexpr std::uint32_t kMaxEffectPasses = 16;
constexpr std::uint32_t kMaxEffectPassStates = 64;
constexpr std::uint32_t kMaxEffectBlocks = 64;
constexpr std::size_t kMaxEffectNameLength = 63;

struct EffectFileParameter {
    std::string name;
    ParameterType type = ParameterType::Float;
    std::uint32_t elements = 0;  // 0: a single value
    std::vector<float> initial;  // the declared start value (floats of the type x elements), or empty
    ShaderSampler sampler;       // textures
    int line = 0;
    bool noUniform = false;      // a texture the programs read only through samplers of their own
};

// A program's sampler that reads a texture parameter under a name of its own (Direct3D 9 samplers).
struct EffectFileSampler {
    std::string uniform;
    std::size_t parameter = 0;  // index into parameters
    ShaderSampler sampler;
};

enum class EffectBlockKind : std::uint8_t { Common, Vertex, Fragment };

struct EffectFileBlock {
    EffectBlockKind kind = EffectBlockKind::Common;
    std::string name;  // empty for common blocks
    std::string code;  // the GLSL lines as written
    int firstLine = 0;  // file line of the block's first code line
};

struct EffectFileState {
    RenderState state = RenderState::ZEnable;
    std::uint32_t value = 0;
};

struct EffectFilePass {
    std::string name;
    int vertexBlock = -1, fragmentBlock = -1;  // indices into blocks; -1/-1: states only, fixed-function draws
    std::vector<EffectFileState> states;
    int line = 0;
    // Whole program texts made elsewhere (from the Direct3D 9 syntax); used in place of the blocks.
    std::string vertexSource, fragmentSource;
};

struct EffectFileTechnique {
    std::string name;
    std::vector<EffectFilePass> passes;
    int line = 0;
};

struct EffectFile {
    std::uint32_t version = 0;
    std::vector<EffectFileParameter> parameters;
    std::vector<EffectFileBlock> blocks;
    std::vector<EffectFileTechnique> techniques;
    std::vector<EffectFileSampler> samplers;
    // The GLSL name of each parameter's uniform, when not the parameter's own (parallel to parameters).
    std::vector<std::string> uniformNames;
};

// Reads the text of an effect file; `name` stands for the file in messages. A text not of our format
// fails as kForeignEffectFormat (saying what it is instead); one of our format with a line the reader
// does not take fails as BadFormat, "<name>(<line>): <why>".
Result readEffectFile(std::string_view text, std::string_view name, EffectFile& out);

// The render state a pass line names ("ZWriteEnable"), by its Direct3D name without the D3DRS_
// prefix, letter case ignored; false for a state passes may not set.
bool effectStateByName(std::string_view name, RenderState& out);
// The value a pass gives a state ("LessEqual", "TRUE", a number), by the names our format takes; false
// for a value the state does not have.
bool effectStateValue(RenderState state, std::string_view value, std::uint32_t& out);
// The name a pass line gives a render state ("ZWriteEnable"); empty for one passes may not set.
std::string_view effectStateName(RenderState state);

}  // namespace qv::gfx
