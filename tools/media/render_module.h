#pragma once
// The render module: the headless GL device (EGL, epoxy), the FreeType font and the inspector drawn with
// Dear ImGui, built as a shared object beside the tools. The tool opens it when render or export makes
// its first device, so its other commands never load the GL, font or UI libraries.
#include <cstdint>
#include <memory>

#include "base/gfx/device.h"
#include "base/services.h"
#include "base/text/font_service.h"
#include "base/ui/inspector_view.h"

namespace qv::tools {

constexpr const char* kRenderModuleFileName = "quorvane-render.so";
constexpr const char* kRenderEntryName = "quorvaneRenderModule";
constexpr int kRenderModuleVersion = 1;  // changes whenever the table below does

struct RenderTable {
    int version;  // first, as every module table's
    Result (*createHeadlessDevice)(std::uint32_t width, std::uint32_t height, std::unique_ptr<gfx::Device>& out,
                                   LogSink* log);
    void (*createFont)(std::unique_ptr<FontService>& out);
    // An inspector drawn into every frame `device` presents, until detachInspector.
    void (*createInspector)(gfx::Device& device, std::unique_ptr<inspector::InspectorSurface>& out);
    void (*detachInspector)(gfx::Device& device);
    std::uint32_t (*textureName)(const gfx::Texture* texture);  // 0 for a texture of no device of the module's
};

}  // namespace qv::tools
