// The window procedure: the program's handler (menu commands, Escape) runs first, then the device
// framework's (sizing, activation, painting, closing, keys and mouse, the menu loop).
#include "core/engine.h"
#include "core/window_sizing.h"
#include "display/device_framework.h"
#include "display/frame_presenter.h"
#include "base/gfx/device.h"
#include "world/engine_state.h"

namespace qv {

namespace {
constexpr int kVkEscape = 0x1B;
}

void Engine::dispatchMessage(const WindowEvent& event) {
    // The program's handler.
    if (event.kind == WindowEvent::Kind::KeyUp && event.code == kVkEscape) {
        // Escape closes at once, without asking.
        if (event.code >= 0 && event.code < kKeyCount) state().keyDown[event.code] = 0;
        closeWindow();
        return;
    }
    if (event.kind == WindowEvent::Kind::Command) {
        runCommand(event.code);
        return;
    }
    if (event.kind == WindowEvent::Kind::Drop) {
        openDropped(event.text);
        return;
    }
    frameworkHandler(event);
}

void Engine::closeWindow() {
    if (platform_.window && !platform_.window->headless())
        platform_.window->close();  // the Close message follows and releases everything
    else
        frameworkHandler(WindowEvent{WindowEvent::Kind::Close});
}

void Engine::sizeWindowToFourByThree() {
    Window* window = platform_.window;
    int x = 0, y = 0, width = 0, height = 0;
    if (!window || !window->outerRect(x, y, width, height)) return;
    const int wanted = fourByThreeWindowHeight(width, state().windowsVersion);
    if (wanted != height) window->moveOuter(x, y, width, wanted);
}

void Engine::frameworkHandler(const WindowEvent& event) {
    auto& st = state();
    switch (event.kind) {
        case WindowEvent::Kind::Quit:
        case WindowEvent::Kind::Close:
            // The device objects and the device go with the window; then the loop ends.
            if (!released_) {
                released_ = true;
                releaseDevice(*this, true);
            }
            quit_ = true;
            break;
        case WindowEvent::Kind::KeyDown:
        case WindowEvent::Kind::KeyUp:
            if (event.code >= 0 && event.code < kKeyCount)
                st.keyDown[event.code] = event.kind == WindowEvent::Kind::KeyDown ? 1 : 0;
            if (event.kind == WindowEvent::Kind::KeyDown) handleMovieKey(event.code);
            break;
        case WindowEvent::Kind::MouseDown:
        case WindowEvent::Kind::MouseUp: {
            // The window keeps the mouse while a button is held (SDL captures it).
            const int held = event.kind == WindowEvent::Kind::MouseDown ? 1 : 0;
            if (event.code == 0) st.mouse.left = held;
            if (event.code == 1) st.mouse.middle = held;
            if (event.code == 2) st.mouse.right = held;
            break;
        }
        case WindowEvent::Kind::Activate: resetClock(); break;
        case WindowEvent::Kind::Size: {
            const bool minimised = event.code == 1;
            sizeWindowToFourByThree();
            if (!minimised) {
                handleSizeChange(*this);
                applyShadowSetting(*this);
            }
            break;
        }
        case WindowEvent::Kind::EnterMenuLoop: pause(*this, true); break;
        case WindowEvent::Kind::ExitMenuLoop: pause(*this, false); break;
        case WindowEvent::Kind::Paint: {
            DeviceFramework& fw = deviceFramework(*this);
            if (platform_.device && isPaused(*this) && fw.windowed && fw.deviceObjectsReady && !st.isVideo)
                renderAndPresent(*this);
            break;
        }
        case WindowEvent::Kind::ToggleFullscreen: toggleFullscreen(*this); break;
        default: break;
    }
}

}  // namespace qv
