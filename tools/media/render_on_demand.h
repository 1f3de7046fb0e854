#pragma once
// The render module beside the executable, opened when the first device is asked for and kept open for
// the run. Texture names are asked of it only once it is open: before, no texture has a GL name.
#include <optional>

#include "base/gfx/texture_names.h"
#include "tools/media/module_beside_tool.h"
#include "tools/media/render_module.h"

namespace qv::tools {

class RenderOnDemand final : public gfx::TextureNames {
public:
    // A headless GL device; NoDevice with the reason when the module cannot be opened.
    Result createHeadlessDevice(std::uint32_t width, std::uint32_t height, std::unique_ptr<gfx::Device>& out,
                                LogSink* log);
    // Null when the module is not open.
    std::unique_ptr<FontService> createFont();
    std::unique_ptr<inspector::InspectorSurface> createInspector(gfx::Device& device);
    void detachInspector(gfx::Device& device);
    std::uint32_t nameOf(const gfx::Texture* texture) override;

private:
    const RenderTable* table();  // null when the module cannot be opened
    std::optional<TypedModule<RenderTable>> module_;
};

}  // namespace qv::tools
