#include "platform/window/sdl_window.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

#include "platform/ui/window_ui.h"
#include "platform/window/virtual_keys.h"
#include "platform/signals/stop_signals.h"

namespace qv {

namespace {
double steadyMs() {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

void sleepMs(double ms) { std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(ms)); }
}  // namespace

SdlWindow::SdlWindow(SDL_Window* window) : window_(window), pacer_(steadyMs, sleepMs) {}

Result SdlWindow::create(const std::string& title, int w, int h, std::unique_ptr<SdlWindow>& out) {
    out.reset();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
        return Result::failure(FailureKind::NoDevice, SDL_GetError());
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_Window* window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                          SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE);
    if (!window) {
        Result failed = Result::failure(FailureKind::NoDevice, SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return failed;
    }
    out = std::unique_ptr<SdlWindow>(new SdlWindow(window));
    out->caption_ = title;
    return Result::success();
}

SdlWindow::~SdlWindow() {
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

namespace {

std::optional<WindowEvent> translate(const SDL_Event& e, int strip) {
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
            out.y = e.button.y - strip;  // client coordinates: the menu strip is above the client area
            return out;
        }
        case SDL_MOUSEMOTION:
            out.kind = WindowEvent::Kind::MouseMove;
            out.x = e.motion.x;
            out.y = e.motion.y - strip;
            return out;
        case SDL_DROPFILE:
            // SDL takes XDND drops under X11; the path is SDL's to free.
            if (!e.drop.file) return std::nullopt;
            out.kind = WindowEvent::Kind::Drop;
            out.text = e.drop.file;
            SDL_free(e.drop.file);
            return out;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_FOCUS_GAINED: out.kind = WindowEvent::Kind::Activate; return out;
                case SDL_WINDOWEVENT_CLOSE: out.kind = WindowEvent::Kind::Close; return out;
                case SDL_WINDOWEVENT_SIZE_CHANGED: out.kind = WindowEvent::Kind::Size; return out;
                case SDL_WINDOWEVENT_MINIMIZED:
                    out.kind = WindowEvent::Kind::Size;
                    out.code = 1;
                    return out;
                case SDL_WINDOWEVENT_EXPOSED: out.kind = WindowEvent::Kind::Paint; return out;
                default: return std::nullopt;
            }
        default: return std::nullopt;
    }
}

}  // namespace

std::optional<WindowEvent> SdlWindow::next(bool wait) {
    followSidePanels();
    SDL_Event e;
    while (pending_.empty()) {
        if (!(wait ? SDL_WaitEvent(&e) : SDL_PollEvent(&e))) return std::nullopt;
        if (ui_ && ui_->handleEvent(e, pending_)) continue;
        if (auto out = translate(e, stripHeight())) pending_.push_back(*out);
    }
    WindowEvent out = pending_.front();
    pending_.pop_front();
    return out;
}

std::optional<WindowEvent> SdlWindow::poll() { return next(false); }

std::optional<WindowEvent> SdlWindow::wait() { return next(true); }

int SdlWindow::stripHeight() const { return ui_ ? ui_->topInset() : 0; }

int SdlWindow::sideWidth() const { return ui_ ? ui_->sideInset() : 0; }

// A window widened past its display's right edge is moved left, as far as the display's left edge.
void SdlWindow::keepOnDisplay(int width) {
    SDL_Rect bounds{};
    if (SDL_GetDisplayUsableBounds(std::max(0, SDL_GetWindowDisplayIndex(window_)), &bounds) != 0) return;
    int x = 0, y = 0;
    SDL_GetWindowPosition(window_, &x, &y);
    if (x + width <= bounds.x + bounds.w) return;
    SDL_SetWindowPosition(window_, std::max(bounds.x, bounds.x + bounds.w - width), y);
}

// The inspector's panels sit beside the picture: the window grows by their width when they open and
// shrinks back when they close, so the picture keeps its size. Full screen keeps the screen's size and
// makes room for them beside a smaller picture.
void SdlWindow::followSidePanels() {
    if (!ui_) return;
    const int wanted = ui_->wantedSideInset(), side = ui_->sideInset();
    if (wanted == side) return;
    if (!(SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN)) {
        int w = 0, h = 0;
        SDL_GetWindowSize(window_, &w, &h);
        const int width = std::max(1, w - side + wanted);
        SDL_SetWindowSize(window_, width, h);
        keepOnDisplay(width);
    } else if (windowedWidth_ > 0) {
        windowedWidth_ = std::max(1, windowedWidth_ - side + wanted);  // the size to come back to
    }
    ui_->setSideInset(wanted);
    // The device takes the new client size as a window the user resized.
    pending_.push_back(WindowEvent{WindowEvent::Kind::Size});
}

bool SdlWindow::outerRect(int& x, int& y, int& width, int& height) const {
    if (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) return false;
    SDL_GetWindowPosition(window_, &x, &y);
    SDL_GetWindowSize(window_, &width, &height);
    width += kFrameWidth - sideWidth();  // the 4:3 rule sizes the picture, not the panels beside it
    height += kFrameHeight;
    return true;
}

void SdlWindow::moveOuter(int x, int y, int width, int height) {
    const int w = width - kFrameWidth + sideWidth(), h = height - kFrameHeight;
    if (w < 1 || h < 1) return;
    SDL_SetWindowSize(window_, w, h);
    SDL_SetWindowPosition(window_, x, y);
}

bool SdlWindow::clientSize(int& width, int& height) const {
    SDL_GL_GetDrawableSize(window_, &width, &height);
    height -= stripHeight();
    width -= sideWidth();
    return width > 0 && height > 0;
}

void SdlWindow::setFullscreen(bool fullscreen, int width, int height) {
    const bool now = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
    if (fullscreen == now) return;
    if (fullscreen) {
        SDL_GetWindowSize(window_, &windowedWidth_, &windowedHeight_);
        if (ui_) ui_->setMenuShown(false);
        coverDisplay();
        SDL_DisplayMode mode{};
        mode.w = width;
        mode.h = height;
        // A display that cannot change its mode takes the window over the desktop's.
        if (SDL_SetWindowDisplayMode(window_, &mode) != 0 || SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN) != 0)
            SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
    } else {
        SDL_SetWindowFullscreen(window_, 0);
        if (ui_) ui_->setMenuShown(true);
        SDL_SetWindowBordered(window_, SDL_TRUE);
        if (windowedWidth_ > 0 && windowedHeight_ > 0) SDL_SetWindowSize(window_, windowedWidth_, windowedHeight_);
        SDL_SetWindowPosition(window_, windowedX_, windowedY_);
    }
}

// Full screen asks the window manager to cover the display; with none (a bare X server) nobody would,
// and the window would stay at its size showing the top-left of a screen-sized picture. So the window
// first covers the display itself, without its frame.
void SdlWindow::coverDisplay() {
    SDL_GetWindowPosition(window_, &windowedX_, &windowedY_);
    SDL_Rect bounds{};
    if (SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(window_)), &bounds) != 0) return;
    SDL_SetWindowBordered(window_, SDL_FALSE);
    SDL_SetWindowPosition(window_, bounds.x, bounds.y);
    SDL_SetWindowSize(window_, bounds.w, bounds.h);
}

// SDL rejects minimum sizes below 1, so a request smaller than the frame is raised to 1.
void SdlWindow::setMinimumOuterSize(int width, int height) {
    SDL_SetWindowMinimumSize(window_, std::max(1, width - kFrameWidth), std::max(1, height - kFrameHeight));
}

void SdlWindow::clipCursor(bool clip) { SDL_SetWindowGrab(window_, clip ? SDL_TRUE : SDL_FALSE); }

void SdlWindow::showCursor(bool show) { SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE); }

void SdlWindow::setCaption(const std::string& caption) {
    caption_ = caption;
    SDL_SetWindowTitle(window_, caption.c_str());
}

void SdlWindow::paceFrame() { pacer_.pace(); }

// Goes through SDL's queue and not straight into pending_, so events already waiting are delivered
// before the Quit.
void SdlWindow::close() {
    SDL_Event e{};
    e.type = SDL_QUIT;
    SDL_PushEvent(&e);
}

void SdlMessageSink::show(const std::string& text, const std::string& title) {
    std::fprintf(stderr, "[%s] %s\n", title.c_str(), text.c_str());
    const DefaultStopSignals whileShown;  // the box's own loop sees no stop flag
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
    const DefaultStopSignals whileShown;  // the box's own loop sees no stop flag
    if (SDL_ShowMessageBox(&data, &pressed) != 0) return false;
    return pressed == 1;
}

}  // namespace qv
