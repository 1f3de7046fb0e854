// The entry of the render module: the table of what it offers, each entry the platform's own.
#include "platform/gfx/gl_device.h"
#include "platform/text/freetype_font.h"
#include "platform/ui/inspector_ui.h"
#include "tools/media/render_module.h"

namespace {

void createFont(std::unique_ptr<qv::FontService>& out) { out = std::make_unique<qv::FreeTypeFont>(); }

void createInspector(qv::gfx::Device& device, std::unique_ptr<qv::inspector::InspectorSurface>& out) {
    auto ui = std::make_unique<qv::InspectorUi>();
    qv::gfx::setFrameOverlay(device, ui.get());
    out = std::move(ui);
}

void detachInspector(qv::gfx::Device& device) { qv::gfx::setFrameOverlay(device, nullptr); }

const qv::tools::RenderTable kTable = {
    qv::tools::kRenderModuleVersion, qv::gfx::createHeadlessGlDevice, createFont, createInspector, detachInspector,
    qv::gfx::glTextureName,
};

}  // namespace

extern "C" __attribute__((visibility("default"))) const qv::tools::RenderTable* quorvaneRenderModule() { return &kTable; }
