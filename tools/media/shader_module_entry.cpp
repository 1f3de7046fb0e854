// The entry of the shader module: the table of what it offers.
#include "platform/gfx/glslang_translator.h"
#include "tools/media/shader_module.h"

namespace {

void createTranslator(std::unique_ptr<qv::gfx::ShaderTranslator>& out) {
    out = std::make_unique<qv::gfx::GlslangTranslator>();
}

const qv::tools::ShaderTable kTable = {qv::tools::kShaderModuleVersion, createTranslator};

}  // namespace

extern "C" __attribute__((visibility("default"))) const qv::tools::ShaderTable* quorvaneShaderModule() { return &kTable; }
