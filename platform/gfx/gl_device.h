#pragma once
// The Direct3D 9 fixed-function subset on OpenGL 3.3 core. The frame is drawn into the device's own
// framebuffer (row 0 at the top, as Direct3D's), shown in the window on Present when there is one.
#include <memory>
#include <string>

#include "platform/gfx/device.h"

struct SDL_Window;

namespace qv {
class LogSink;
}

namespace qv::gfx {

// A device with no window, on EGL (Mesa's surfaceless platform or a pbuffer). Null with the reason
// in *error when OpenGL 3.3 cannot be had. The device's diagnostics (shaders that do not build,
// render targets that do not fit) go to `log`, which must outlive the device; null drops them.
std::unique_ptr<Device> createHeadlessGlDevice(std::uint32_t width, std::uint32_t height, std::string* error,
                                               LogSink* log = nullptr);

// A device drawing into an SDL window made with SDL_WINDOW_OPENGL; the back buffer takes the
// window's drawable size. Diagnostics go to `log` as above.
std::unique_ptr<Device> createWindowedGlDevice(SDL_Window* window, std::string* error, LogSink* log = nullptr);

// Shader programs a GlDevice has built so far (0 for other devices); the cache stays small when
// the state that shapes programs repeats.
std::size_t glProgramCount(const Device& device);

}  // namespace qv::gfx
