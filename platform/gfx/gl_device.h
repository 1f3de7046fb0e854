#pragma once
// The Direct3D 9 fixed-function subset on OpenGL 3.3 core. The frame is drawn into the device's own
// framebuffer (row 0 at the top, as Direct3D's), shown in the window on Present when there is one.
#include <memory>
#include <string>

#include "platform/gfx/device.h"

struct SDL_Window;

namespace qv::gfx {

// A device with no window, on EGL (Mesa's surfaceless platform or a pbuffer). Null with the reason
// in *error when OpenGL 3.3 cannot be had.
std::unique_ptr<Device> createHeadlessGlDevice(std::uint32_t width, std::uint32_t height, std::string* error);

// A device drawing into an SDL window made with SDL_WINDOW_OPENGL; the back buffer takes the
// window's drawable size.
std::unique_ptr<Device> createWindowedGlDevice(SDL_Window* window, std::string* error);

// Shader programs a GlDevice has built so far (0 for other devices); the cache stays small when
// the state that shapes programs repeats.
std::size_t glProgramCount(const Device& device);

}  // namespace qv::gfx
