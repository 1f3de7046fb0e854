#pragma once
// An OpenGL 3.3 core context: headless through EGL (Mesa's surfaceless platform, or a pbuffer), or
// the context of an SDL window. The device renders into its own framebuffers either way; a windowed
// context also shows the presented frame.
#include <memory>
#include <string>

#include "base/result.h"

struct SDL_Window;

namespace qv::gfx {

class GlContext {
public:
    virtual ~GlContext() = default;
    // Makes the context current on this thread when it is not already.
    virtual void makeCurrent() = 0;
    // Shows the default framebuffer (windowed); nothing headless.
    virtual void swap() = 0;
    // The drawable size of a window; false headless.
    virtual bool windowSize(int& width, int& height) const = 0;
};

// NoDevice with the reason when OpenGL 3.3 core cannot be had.
Result createHeadlessGlContext(std::unique_ptr<GlContext>& out);
Result createSdlGlContext(SDL_Window* window, std::unique_ptr<GlContext>& out);

}  // namespace qv::gfx
