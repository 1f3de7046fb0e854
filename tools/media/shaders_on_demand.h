#pragma once
// The full tool's HLSL compiler: the shader module beside the executable, opened the first time an
// effect is compiled (from whichever thread compiles first) and kept for the run.
#include <memory>
#include <mutex>
#include <optional>

#include "tools/media/module_beside_tool.h"
#include "tools/media/shader_module.h"

namespace qv::tools {

class ShadersOnDemand final : public gfx::ShaderTranslator {
public:
    // Unsupported, naming the module, when it cannot be opened.
    Result translateHlsl(const gfx::HlslStageRequest& request, gfx::HlslStageResult& out) const override;

private:
    const gfx::ShaderTranslator* translator() const;
    mutable std::once_flag opened_;
    mutable std::optional<TypedModule<ShaderTable>> module_;
    mutable std::unique_ptr<gfx::ShaderTranslator> translator_;
};

}  // namespace qv::tools
