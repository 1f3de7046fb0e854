// The Linux devices: a GlDevice on an EGL context without a window, or on an SDL window's context.
#include "platform/gfx/gl_context.h"
#include "platform/gfx/gl_device.h"

namespace qv::gfx {

// The size is checked before a context is made, so a bad request costs no EGL work. `out` is
// emptied first, so a failed call cannot leave an earlier device in it.
Result createHeadlessGlDevice(std::uint32_t width, std::uint32_t height, std::unique_ptr<Device>& out, LogSink* log) {
    out.reset();
    if (width == 0 || height == 0 || width > 8192 || height > 8192)
        return Result::failure(FailureKind::TooLarge, "bad back-buffer size");
    std::unique_ptr<GlContext> context;
    if (Result made = createHeadlessGlContext(context); !made) return made;
    return createGlDeviceOn(std::move(context), width, height, false, out, log);
}

Result createWindowedGlDevice(SDL_Window* window, std::unique_ptr<Device>& out, LogSink* log) {
    out.reset();
    std::unique_ptr<GlContext> context;
    if (Result made = createSdlGlContext(window, context); !made) return made;
    int w = 0, h = 0;
    context->windowSize(w, h);
    // This test has to come before the casts: a height of -1 would turn into 4294967295 as
    // std::uint32_t. The context is released by its unique_ptr on this return.
    if (w <= 0 || h <= 0) return Result::failure(FailureKind::NoDevice, "the window has no drawable area");
    return createGlDeviceOn(std::move(context), std::uint32_t(w), std::uint32_t(h), true, out, log);
}

}  // namespace qv::gfx
