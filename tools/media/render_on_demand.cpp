/*
 * Forwards calls to the render module's function table, which table() opens on first use and
 * remembers, a failed opening included. Only nameOf looks at module_ directly.
 */
#include "tools/media/render_on_demand.h"

namespace qv::tools {

const RenderTable* RenderOnDemand::table() {
    if (!module_)
        module_ = openTypedModuleBesideTool<RenderTable>(kRenderModuleFileName, kRenderEntryName, kRenderModuleVersion);
    return module_->table;
}

Result RenderOnDemand::createHeadlessDevice(std::uint32_t width, std::uint32_t height,
                                            std::unique_ptr<gfx::Device>& out, LogSink* log) {
    out.reset();
    if (const RenderTable* t = table()) return t->createHeadlessDevice(width, height, out, log);
    // table() has run by now, so module_ is set and its reason can be read.
    return Result::failure(FailureKind::NoDevice, module_->why);
}

std::unique_ptr<FontService> RenderOnDemand::createFont() {
    std::unique_ptr<FontService> font;
    if (const RenderTable* t = table()) t->createFont(font);
    return font;
}

std::unique_ptr<inspector::InspectorSurface> RenderOnDemand::createInspector(gfx::Device& device) {
    std::unique_ptr<inspector::InspectorSurface> surface;
    if (const RenderTable* t = table()) t->createInspector(device, surface);
    return surface;
}

void RenderOnDemand::detachInspector(gfx::Device& device) {
    if (const RenderTable* t = table()) t->detachInspector(device);
}

std::uint32_t RenderOnDemand::nameOf(const gfx::Texture* texture) {
    // Goes round table() so that asking for a name never loads the module; the answer is 0 until
    // another call has opened it.
    return module_ && module_->table ? module_->table->textureName(texture) : 0u;
}

}  // namespace qv::tools
