#include "web/web_gl_context.h"

#include <emscripten.h>
#include <emscripten/html5.h>

namespace qv::web {

namespace {

// Direct3D takes a flat colour from a triangle's first vertex, ES from its last; the browser's
// WEBGL_provoking_vertex, where it has it, makes the first count. False without it.
EM_JS(int, qv_first_vertex_provokes, (), {
    const ext = GLctx && GLctx.getExtension('WEBGL_provoking_vertex');
    if (!ext) return 0;
    ext.provokingVertexWEBGL(ext.FIRST_VERTEX_CONVENTION_WEBGL);
    return 1;
});

class CanvasGlContext final : public gfx::GlContext {
public:
    CanvasGlContext(std::string selector, EMSCRIPTEN_WEBGL_CONTEXT_HANDLE handle)
        : selector_(std::move(selector)), handle_(handle) {}
    ~CanvasGlContext() override { emscripten_webgl_destroy_context(handle_); }
    void makeCurrent() override {
        if (emscripten_webgl_get_current_context() != handle_) emscripten_webgl_make_context_current(handle_);
    }
    // The browser shows the canvas when the animation frame returns.
    void swap() override {}
    bool windowSize(int& width, int& height) const override {
        return emscripten_get_canvas_element_size(selector_.c_str(), &width, &height) == EMSCRIPTEN_RESULT_SUCCESS;
    }

private:
    std::string selector_;
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE handle_;
};

}  // namespace

Result createCanvasGlContext(const std::string& canvasSelector, std::unique_ptr<gfx::GlContext>& out) {
    EmscriptenWebGLContextAttributes attributes;
    emscripten_webgl_init_context_attributes(&attributes);
    attributes.majorVersion = 2;
    attributes.minorVersion = 0;
    // The device draws into its own framebuffers (with their depth and stencil) and copies each
    // presented frame onto the canvas, which keeps it until the next so a screenshot finds it.
    attributes.alpha = false;
    attributes.depth = false;
    attributes.stencil = false;
    attributes.antialias = false;
    attributes.preserveDrawingBuffer = true;
    const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE handle = emscripten_webgl_create_context(canvasSelector.c_str(), &attributes);
    if (handle <= 0)
        return Result::failure(FailureKind::NoDevice, "the browser gives no WebGL 2 context on " + canvasSelector);
    emscripten_webgl_make_context_current(handle);
    qv_first_vertex_provokes();
    out = std::make_unique<CanvasGlContext>(canvasSelector, handle);
    return Result::success();
}

}  // namespace qv::web
