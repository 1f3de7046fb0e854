#include "platform/window/sdl_window.h"

#include <SDL2/SDL.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "platform/window/virtual_keys.h"

namespace qv {

namespace {
// The refresh rate of the display the window is on; 0 when SDL cannot tell.
double refreshRateOf(SDL_Window* window) {
    SDL_DisplayMode mode{};
    const int display = SDL_GetWindowDisplayIndex(window);
    if (display < 0 || SDL_GetCurrentDisplayMode(display, &mode) != 0) return 0;
    return mode.refresh_rate;
}

double steadyMs() {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}
}  // namespace

std::unique_ptr<SdlWindow> SdlWindow::create(const std::string& title, int w, int h, std::string* error) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        if (error) *error = SDL_GetError();
        return nullptr;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_Window* window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                          SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
    if (!window) {
        if (error) *error = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return nullptr;
    }
    auto result = std::unique_ptr<SdlWindow>(new SdlWindow(window, refreshRateOf(window)));
    result->caption_ = title;
    return result;
}

SdlWindow::~SdlWindow() {
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

namespace {

std::optional<WindowEvent> translate(const SDL_Event& e) {
    WindowEvent out;
    switch (e.type) {
        case SDL_QUIT: out.kind = WindowEvent::Kind::Quit; return out;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const int vk = virtualKeyOfSdlKey(e.key.keysym.sym);
            if (vk == 0) return std::nullopt;
            out.kind = e.type == SDL_KEYDOWN ? WindowEvent::Kind::KeyDown : WindowEvent::Kind::KeyUp;
            out.code = vk;
            return out;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            out.kind = e.type == SDL_MOUSEBUTTONDOWN ? WindowEvent::Kind::MouseDown : WindowEvent::Kind::MouseUp;
            out.code = e.button.button == SDL_BUTTON_LEFT ? 0 : e.button.button == SDL_BUTTON_MIDDLE ? 1 : 2;
            out.x = e.button.x;
            out.y = e.button.y;
            return out;
        }
        case SDL_MOUSEMOTION:
            out.kind = WindowEvent::Kind::MouseMove;
            out.x = e.motion.x;
            out.y = e.motion.y;
            return out;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
                out.kind = WindowEvent::Kind::Activate;
                return out;
            }
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
                out.kind = WindowEvent::Kind::Quit;
                return out;
            }
            return std::nullopt;
        default: return std::nullopt;
    }
}

}  // namespace

std::optional<WindowEvent> SdlWindow::poll() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (auto out = translate(e)) return out;
    }
    return std::nullopt;
}

std::optional<WindowEvent> SdlWindow::wait() {
    SDL_Event e;
    while (SDL_WaitEvent(&e)) {
        if (auto out = translate(e)) return out;
    }
    return std::nullopt;
}

void SdlWindow::setCaption(const std::string& caption) {
    caption_ = caption;
    SDL_SetWindowTitle(window_, caption.c_str());
}

void SdlWindow::paceFrame() {
    const double wait = pacer_.waitAfterPresent(steadyMs());
    if (wait > 0) std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(wait));
}

void SdlWindow::close() {
    SDL_Event e{};
    e.type = SDL_QUIT;
    SDL_PushEvent(&e);
}

void SdlMessageSink::show(const std::string& text, const std::string& title) {
    std::fprintf(stderr, "[%s] %s\n", title.c_str(), text.c_str());
    SDL_ShowSimpleMessageBox(0, title.c_str(), text.c_str(), window_ ? window_->handle() : nullptr);
}

bool SdlMessageSink::ask(const std::string& text, const std::string& title) {
    std::fprintf(stderr, "[%s] %s\n", title.c_str(), text.c_str());
    const SDL_MessageBoxButtonData buttons[] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "はい"},
        {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "いいえ"},
    };
    SDL_MessageBoxData data{};
    data.window = window_ ? window_->handle() : nullptr;
    data.title = title.c_str();
    data.message = text.c_str();
    data.numbuttons = 2;
    data.buttons = buttons;
    int pressed = 0;
    if (SDL_ShowMessageBox(&data, &pressed) != 0) return false;
    return pressed == 1;
}

}  // namespace qv
