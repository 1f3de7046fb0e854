#pragma once
// The Direct3D 9 fixed-function subset on OpenGL 3.3 core. The frame is drawn into the device's own
// framebuffer (row 0 at the top, as Direct3D's), shown in the window on Present when there is one.
#include <memory>
#include <string>

#include "base/gfx/device.h"
#include "base/gfx/texture_names.h"
#include "base/result.h"

struct SDL_Window;

namespace qv {
class LogSink;
}

namespace qv::gfx {

// A device with no window, on EGL (Mesa's surfaceless platform or a pbuffer). NoDevice with the
// reason when OpenGL 3.3 cannot be had, TooLarge for a size of 0 or beyond 8192. The device's
// diagnostics (shaders that do not build, render targets that do not fit) go to `log`, which must
// outlive the device; null drops them.
Result createHeadlessGlDevice(std::uint32_t width, std::uint32_t height, std::unique_ptr<Device>& out,
                              LogSink* log = nullptr);

// A device drawing into an SDL window made with SDL_WINDOW_OPENGL; the back buffer takes the
// window's drawable size. Diagnostics go to `log` as above.
Result createWindowedGlDevice(SDL_Window* window, std::unique_ptr<Device>& out, LogSink* log = nullptr);

class GlContext;
// A device on a context its backend made (a browser's canvas, say); `windowed` shows each presented frame
// on the context's default framebuffer. TooLarge for a size of 0 or beyond 8192.
Result createGlDeviceOn(std::unique_ptr<GlContext> context, std::uint32_t width, std::uint32_t height, bool windowed,
                        std::unique_ptr<Device>& out, LogSink* log = nullptr);

// What a windowed device shows around its frame: a strip above it (the menu bar) and whatever lies
// over it (an open menu, the file dialog), drawn into the window before the swap.
class WindowOverlay {
public:
    virtual ~WindowOverlay() = default;
    // Pixels above the frame; the device's client area is the window less this strip.
    virtual int topInset() const = 0;
    // Pixels right of the frame (the inspector's panels beside the picture).
    virtual int sideInset() const { return 0; }
    virtual void draw(int windowWidth, int windowHeight) = 0;
};
// Drawn into every presented frame before it is shown or read back: the frame's framebuffer is bound
// at its own size, its rows top first (a picture drawn with GL's bottom-up rows must flip them).
class FrameOverlay {
public:
    virtual ~FrameOverlay() = default;
    virtual void drawIntoFrame(int width, int height) = 0;
};
// The GL name of a GlDevice's texture (0 for any other), for a UI that shows it as it is.
std::uint32_t glTextureName(const Texture* texture);
class GlTextureNames final : public TextureNames {
public:
    std::uint32_t nameOf(const Texture* texture) override { return glTextureName(texture); }
};
// The frame overlay of a GlDevice (null: none); other devices ignore it.
void setFrameOverlay(Device& device, FrameOverlay* overlay);
// The overlay of a windowed GlDevice (null: none); other devices ignore it.
void setWindowOverlay(Device& device, WindowOverlay* overlay);
// Shows the last presented frame again with the overlay; false for a headless device or before the
// first present.
bool showLastFrame(Device& device);
// The largest multisample count of a GlDevice's context (1 for other devices).
std::uint32_t glMaxSamples(Device& device);

// Shader programs a GlDevice has built so far (0 for other devices); the cache stays small when
// the state that shapes programs repeats.
std::size_t glProgramCount(const Device& device);

}  // namespace qv::gfx
