#pragma once
// The shader module: the HLSL effect compiler (glslang and SPIRV-Cross), built as a shared object beside
// the tools. The full tool opens it the first time an effect is compiled, so its other commands never
// map the compiler's code or run its start-up.
#include <memory>

#include "base/gfx/shader_translator.h"

namespace qv::tools {

constexpr const char* kShaderModuleFileName = "quorvane-shaders.so";
constexpr const char* kShaderEntryName = "quorvaneShaderModule";
constexpr int kShaderModuleVersion = 1;  // changes whenever the table below does

struct ShaderTable {
    int version;  // first, as every module table's
    // The translator with its cache in the user's cache folder.
    void (*createTranslator)(std::unique_ptr<gfx::ShaderTranslator>& out);
};

}  // namespace qv::tools
