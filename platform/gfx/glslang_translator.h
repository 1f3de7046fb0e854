#pragma once
// HLSL effect code to GLSL 3.30: glslang's HLSL front end (Direct3D 9 compatible) to SPIR-V, loops
// with constant bounds unrolled, then SPIRV-Cross back to GLSL with the names the effect layer expects.
// Results are kept in a cache folder keyed by what was compiled, so a second start compiles nothing.
#include <string>

#include "base/gfx/shader_translator.h"

namespace qv::gfx {

class GlslangTranslator final : public ShaderTranslator {
public:
    // `cacheFolder` empty: $XDG_CACHE_HOME/quorvane/effects, else ~/.cache/quorvane/effects; "-": none.
    explicit GlslangTranslator(std::string cacheFolder = {});
    ~GlslangTranslator() override;
    GlslangTranslator(const GlslangTranslator&) = delete;
    GlslangTranslator& operator=(const GlslangTranslator&) = delete;

    Result translateHlsl(const HlslStageRequest& request, HlslStageResult& out) const override;
    const std::string& cacheFolder() const { return cache_; }

private:
    Result compile(const HlslStageRequest& request, HlslStageResult& out) const;
    std::string cache_;
};

}  // namespace qv::gfx
