/*
 * Passes HLSL translation on to a translator from the shader module, made once by the first thread
 * that needs it.
 */
#include "tools/media/shaders_on_demand.h"

namespace qv::tools {

const gfx::ShaderTranslator* ShadersOnDemand::translator() const {
    // Threads that arrive meanwhile wait here, so module_ and translator_ are fully written before
    // they are read.
    std::call_once(opened_, [this] {
        module_ = openTypedModuleBesideTool<ShaderTable>(kShaderModuleFileName, kShaderEntryName, kShaderModuleVersion);
        if (module_->table) module_->table->createTranslator(translator_);
    });
    return translator_.get();
}

Result ShadersOnDemand::translateHlsl(const gfx::HlslStageRequest& request, gfx::HlslStageResult& out) const {
    if (const gfx::ShaderTranslator* t = translator()) return t->translateHlsl(request, out);
    return Result::failure(FailureKind::Unsupported, "the HLSL compiler: " + module_->why);
}

}  // namespace qv::tools
