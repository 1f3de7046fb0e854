/*
 * Turns browser callbacks into window events that the engine later takes from a queue in order of
 * arrival. The callbacks are free functions that get the window back through their user pointer,
 * so registration and removal both go through one method, called by the constructor and the
 * destructor. Mouse positions are scaled to the canvas's drawing size before they are queued, and
 * the hidden flag keeps visibility changes from being queued twice.
 */
#include "web/web_window.h"

#include <emscripten/html5.h>

#include "web/web_keys.h"

namespace qv::web {

namespace {

WindowEvent event(WindowEvent::Kind kind, int code = 0, int x = 0, int y = 0) {
    WindowEvent e;
    e.kind = kind;
    e.code = code;
    e.x = x;
    e.y = y;
    return e;
}

// A key without a virtual-key code is left to the browser; for the others EM_TRUE suppresses the
// browser's default action. Repeats are not filtered, so a held key queues a KeyDown for each one
// the browser sends.
EM_BOOL onKey(int type, const EmscriptenKeyboardEvent* key, void* user) {
    auto* window = static_cast<WebWindow*>(user);
    const int vk = virtualKeyOfCode(key->code);
    if (vk == 0) return EM_FALSE;
    window->push(event(type == EMSCRIPTEN_EVENT_KEYDOWN ? WindowEvent::Kind::KeyDown : WindowEvent::Kind::KeyUp, vk));
    // The page's own keys (scrolling, search) stay with the page unless the engine names them.
    return EM_TRUE;
}

EM_BOOL onMouse(int type, const EmscriptenMouseEvent* mouse, void* user) {
    auto* window = static_cast<WebWindow*>(user);
    int x = 0, y = 0;
    window->canvasPoint(mouse->targetX, mouse->targetY, x, y);
    // DOM buttons are 0 left, 1 middle, 2 right: the engine's numbering.
    const int button = mouse->button >= 0 && mouse->button <= 2 ? mouse->button : 0;
    switch (type) {
        case EMSCRIPTEN_EVENT_MOUSEDOWN: window->push(event(WindowEvent::Kind::MouseDown, button, x, y)); break;
        case EMSCRIPTEN_EVENT_MOUSEUP: window->push(event(WindowEvent::Kind::MouseUp, button, x, y)); break;
        // Mouse moves carry button 0 whatever is held down.
        default: window->push(event(WindowEvent::Kind::MouseMove, 0, x, y)); break;
    }
    return EM_TRUE;
}

EM_BOOL onFocus(int type, const EmscriptenFocusEvent*, void* user) {
    // Windows sends WM_ACTIVATE both ways; the framework resets the frame clock.
    static_cast<WebWindow*>(user)->push(event(WindowEvent::Kind::Activate, type == EMSCRIPTEN_EVENT_FOCUS ? 1 : 0));
    return EM_FALSE;
}

EM_BOOL onVisibility(int, const EmscriptenVisibilityChangeEvent* change, void* user) {
    // A hidden page holds the engine as an open menu does: no steps are earned meanwhile.
    auto* window = static_cast<WebWindow*>(user);
    const bool hidden = change->hidden != 0;
    // Only a real change passes, so the menu-loop events alternate: hidden queues an Enter, a
    // second hidden nothing, visible the matching Exit.
    if (hidden == window->hidden()) return EM_FALSE;
    window->setHidden(hidden);
    window->push(event(hidden ? WindowEvent::Kind::EnterMenuLoop : WindowEvent::Kind::ExitMenuLoop));
    return EM_FALSE;
}

}  // namespace

// The page's events for `owner`; null stops them (the callbacks are set to none).
void WebWindow::listen(WebWindow* owner) {
    const char* canvas = selector_.c_str();
    // The callback types differ, hence the generic lambda; a null callback makes Emscripten remove
    // the handler for that target and event.
    const auto pick = [owner](auto callback) { return owner ? callback : nullptr; };
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, owner, EM_TRUE, pick(onKey));
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, owner, EM_TRUE, pick(onKey));
    emscripten_set_mousedown_callback(canvas, owner, EM_TRUE, pick(onMouse));
    emscripten_set_mouseup_callback(canvas, owner, EM_TRUE, pick(onMouse));
    emscripten_set_mousemove_callback(canvas, owner, EM_TRUE, pick(onMouse));
    emscripten_set_focus_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, owner, EM_TRUE, pick(onFocus));
    emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, owner, EM_TRUE, pick(onFocus));
    emscripten_set_visibilitychange_callback(owner, EM_TRUE, pick(onVisibility));
}

// The browser side now holds this address, so the object must stay where it is; selector_ is set
// before listen reads it.
WebWindow::WebWindow(std::string canvasSelector) : selector_(std::move(canvasSelector)) { listen(this); }

// Handlers go before the members do, since a later event would push into a destroyed queue.
WebWindow::~WebWindow() { listen(nullptr); }

std::optional<WindowEvent> WebWindow::poll() {
    if (events_.empty()) return std::nullopt;
    WindowEvent e = events_.front();
    events_.pop_front();
    return e;
}

void WebWindow::setCaption(const std::string& utf8Caption) {
    caption_ = utf8Caption;
    emscripten_set_window_title(caption_.c_str());
}

bool WebWindow::clientSize(int& width, int& height) const {
    return emscripten_get_canvas_element_size(selector_.c_str(), &width, &height) == EMSCRIPTEN_RESULT_SUCCESS;
}

// An 800-pixel canvas shown 400 CSS pixels wide turns cssX 100 into 100 * 800 / 400 = 200. With a
// CSS size of 0 the position is passed on unscaled, which avoids dividing by zero. Fractions are
// cut off.
void WebWindow::canvasPoint(double cssX, double cssY, int& x, int& y) const {
    int width = 0, height = 0;
    double cssWidth = 0, cssHeight = 0;
    clientSize(width, height);
    emscripten_get_element_css_size(selector_.c_str(), &cssWidth, &cssHeight);
    x = cssWidth > 0 ? static_cast<int>(cssX * width / cssWidth) : static_cast<int>(cssX);
    y = cssHeight > 0 ? static_cast<int>(cssY * height / cssHeight) : static_cast<int>(cssY);
}

}  // namespace qv::web
