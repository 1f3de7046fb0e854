#pragma once
// Shader programs: what an effect pass (platform/gfx/effect.h) draws with in place of the fixed-function
// program. A program is made from GLSL 3.30 sources and a list of the uniforms it reads; the values
// live in a `ShaderValues` block shared by the effect and the device's binding, and are read by the
// device at every draw made while the program is bound, so a value set between draws reaches the next
// draw.
#include <cstdint>
#include <string>
#include <vector>

#include "base/gfx/resources.h"

namespace qv::gfx {

enum class ShaderValueType : std::uint8_t { Bool, Int, Float, Vector, Matrix, Texture };

// How a texture uniform is sampled (Direct3D sampler-state values).
struct ShaderSampler {
    std::uint32_t minFilter = FilterLinear, magFilter = FilterLinear, mipFilter = FilterLinear;
    std::uint32_t addressU = AddressWrap, addressV = AddressWrap;
};

struct ShaderUniform {
    std::string name;           // the GLSL uniform's name (the effect parameter's name)
    ShaderValueType type = ShaderValueType::Float;
    std::uint32_t elements = 0;  // 0: a single value; otherwise the array's bound
    std::uint32_t offset = 0;    // first float in ShaderValues::floats; for textures, the index in textures
    ShaderSampler sampler;       // textures only
};

// Floats per element of a value type (bools and ints are kept as floats; a texture takes none).
constexpr std::uint32_t shaderValueFloats(ShaderValueType type) {
    switch (type) {
        case ShaderValueType::Bool:
        case ShaderValueType::Int:
        case ShaderValueType::Float: return 1;
        case ShaderValueType::Vector: return 4;
        case ShaderValueType::Matrix: return 16;
        case ShaderValueType::Texture: return 0;
    }
    return 0;
}

// The values an effect keeps for its programs. Matrices are stored as Direct3D writes them (16
// floats row by row); GLSL reads such a matrix M as its transpose, so `M * v` there is `v x M` here.
struct ShaderValues {
    std::vector<ShaderUniform> uniforms;
    std::vector<float> floats;
    std::vector<Texture*> textures;  // referenced by the effect that writes the block; null = unset
    std::uint64_t generation = 1;    // raised by every change, so a device uploads only after one
};

// The sources of one pass. The effect layer has already put its prelude (the version line, vertex
// inputs, the device's uniforms) in front of each.
struct ShaderProgramDesc {
    std::string vertexSource;
    std::string fragmentSource;
    std::string name;                   // for diagnostics: "<file>: technique T pass P"
    const ShaderValues* layout = nullptr;  // which uniforms the program reads (names, types, bounds)
};

// What CreateShaderProgram says, as NoDevice, on a device that runs no programs.
constexpr const char* kNoShaderPrograms = "this device runs no shader programs";

// A linked program of a device. Bound with Device::SetShaderProgram; released by its owner.
class ShaderProgram : public Resource {};

}  // namespace qv::gfx
