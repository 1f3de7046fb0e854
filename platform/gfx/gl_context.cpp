#include "platform/gfx/gl_context.h"

#include <SDL2/SDL.h>
#include <epoxy/egl.h>
#include <epoxy/gl.h>

#include <cstring>

namespace qv::gfx {

namespace {


class EglContext final : public GlContext {
public:
    EglContext(EGLDisplay display, EGLContext context, EGLSurface surface)
        : display_(display), context_(context), surface_(surface) {}
    ~EglContext() override {
        // EGL defers destroying a context or surface that is still current, so both are released
        // first and the destroy calls below take effect at once.
        eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        if (surface_ != EGL_NO_SURFACE) eglDestroySurface(display_, surface_);
        eglDestroyContext(display_, context_);
        // The display is shared by every context of the process; it stays initialised.
    }
    void makeCurrent() override {
        // Only the context is compared, which suffices because each one keeps a single surface for
        // life. That surface may be EGL_NO_SURFACE.
        if (eglGetCurrentContext() != context_) eglMakeCurrent(display_, surface_, surface_, context_);
    }
    void swap() override {}
    bool windowSize(int&, int&) const override { return false; }

private:
    EGLDisplay display_;
    EGLContext context_;
    EGLSurface surface_;
};

// Matches whole names in a space-separated list: "EGL_KHR_surfaceless" is not found in
// "EGL_KHR_surfaceless_context", because the character after the hit is '_'. A null list, which
// EGL returns when it has no client extensions to report, counts as empty. The name must not be
// empty, or the search would not advance.
bool hasExtension(const char* list, const char* name) {
    if (!list) return false;
    const std::size_t n = std::strlen(name);
    for (const char* p = list; (p = std::strstr(p, name)) != nullptr; p += n)
        if ((p == list || p[-1] == ' ') && (p[n] == ' ' || p[n] == '\0')) return true;
    return false;
}

EGLDisplay openDisplay(bool& surfaceless) {
    const char* clientExts = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    surfaceless = false;
    if (hasExtension(clientExts, "EGL_MESA_platform_surfaceless") &&
        hasExtension(clientExts, "EGL_EXT_platform_base")) {
        EGLDisplay d = eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        EGLint major = 0, minor = 0;
        // Initialising an already initialised display succeeds, so later contexts can pass through
        // here again. If it fails, the default display below is tried.
        if (d != EGL_NO_DISPLAY && eglInitialize(d, &major, &minor)) {
            surfaceless = true;
            return d;
        }
    }
    EGLDisplay d = eglGetDisplay(EGL_DEFAULT_DISPLAY);
    EGLint major = 0, minor = 0;
    if (d != EGL_NO_DISPLAY && eglInitialize(d, &major, &minor)) return d;
    return EGL_NO_DISPLAY;
}

}  // namespace

Result createHeadlessGlContext(std::unique_ptr<GlContext>& out) {
    out.reset();
    bool surfaceless = false;
    EGLDisplay display = openDisplay(surfaceless);
    if (display == EGL_NO_DISPLAY) {
        return Result::failure(FailureKind::NoDevice, "no EGL display (neither the surfaceless platform nor a default display)");
    }
    if (!eglBindAPI(EGL_OPENGL_API)) {
        return Result::failure(FailureKind::NoDevice, "EGL cannot bind the OpenGL API");
    }
    const bool noSurface = hasExtension(eglQueryString(display, EGL_EXTENSIONS), "EGL_KHR_surfaceless_context");
    const EGLint configAttribs[] = {EGL_SURFACE_TYPE, noSurface ? 0 : EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE,
                                    EGL_OPENGL_BIT, EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8,
                                    EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    if (!eglChooseConfig(display, configAttribs, &config, 1, &count) || count < 1) {
        return Result::failure(FailureKind::NoDevice, "no EGL configuration for OpenGL");
    }
    const EGLint contextAttribs[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 3,
                                     EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                                     EGL_NONE};
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttribs);
    if (context == EGL_NO_CONTEXT) {
        return Result::failure(FailureKind::NoDevice, "EGL could not create an OpenGL 3.3 core context");
    }
    EGLSurface surface = EGL_NO_SURFACE;
    if (!noSurface) {
        const EGLint pbufferAttribs[] = {EGL_WIDTH, 16, EGL_HEIGHT, 16, EGL_NONE};
        surface = eglCreatePbufferSurface(display, config, pbufferAttribs);
        if (surface == EGL_NO_SURFACE) {
            eglDestroyContext(display, context);
            return Result::failure(FailureKind::NoDevice, "EGL could not create a pbuffer");
        }
    }
    if (!eglMakeCurrent(display, surface, surface, context)) {
        if (surface != EGL_NO_SURFACE) eglDestroySurface(display, surface);
        eglDestroyContext(display, context);
        return Result::failure(FailureKind::NoDevice, "EGL could not make the context current");
    }
    out = std::make_unique<EglContext>(display, context, surface);
    return Result::success();
}

namespace {

// Owns the GL context but not the window, which must outlive this object because makeCurrent, swap
// and windowSize use it.
class SdlContext final : public GlContext {
public:
    SdlContext(SDL_Window* window, SDL_GLContext context) : window_(window), context_(context) {}
    ~SdlContext() override { SDL_GL_DeleteContext(context_); }
    void makeCurrent() override {
        if (SDL_GL_GetCurrentContext() != context_) SDL_GL_MakeCurrent(window_, context_);
    }
    void swap() override { SDL_GL_SwapWindow(window_); }
    bool windowSize(int& width, int& height) const override {
        // Reports pixels, which can exceed the window's size on high-DPI screens: 800x600 at scale
        // 2 gives 1600x1200.
        SDL_GL_GetDrawableSize(window_, &width, &height);
        return true;
    }

private:
    SDL_Window* window_;
    SDL_GLContext context_;
};

}  // namespace

Result createSdlGlContext(SDL_Window* window, std::unique_ptr<GlContext>& out) {
    out.reset();
    if (!window) {
        return Result::failure(FailureKind::NoDevice, "no window");
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context) {
        return Result::failure(FailureKind::NoDevice, std::string("SDL could not create an OpenGL 3.3 core context: ") + SDL_GetError());
    }
    SDL_GL_MakeCurrent(window, context);
    // The swap does not wait for the retrace: the window paces to 60 passes a second itself, and a swap
    // held to a 50 or 75 Hz display would pull the passes off it.
    SDL_GL_SetSwapInterval(0);
    out = std::make_unique<SdlContext>(window, context);
    return Result::success();
}

}  // namespace qv::gfx
