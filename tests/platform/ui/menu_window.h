/*
 * Opens a real SDL window whose scene is drawn by a GL device and whose menu strip is drawn by the
 * window UI as the device's overlay. Tests call open first and skip when it fails, then draw with
 * frame and feed made-up input through key and button. Input goes straight to the UI and not
 * through SDL's queue, so the returned events are the answer to that one call.
 */
#pragma once
// A main window with its menu bar and a windowed GL device on SDL's offscreen video driver (no display
// needed), for the window UI's tests.
#include <SDL2/SDL.h>

#include <cstdlib>
#include <deque>
#include <memory>
#include <string>

#include "platform/gfx/gl_device.h"
#include "platform/ui/window_ui.h"
#include "platform/window/sdl_window.h"

namespace qv::test {

struct MenuWindow {
    // Declared first, so it is destroyed last, after the destructor body has released the windowed
    // device and the window.
    std::unique_ptr<gfx::Device> keepDriverLoaded;
    std::unique_ptr<SdlWindow> window;
    std::unique_ptr<gfx::Device> device;
    std::unique_ptr<WindowUi> ui;
    std::string error;

    // A window `width` pixels wide over the strip and the 480 rows of the client area.
    bool open(int width = 640) {
        // Must be set before the first SDL video start below; the 1 replaces a value already in
        // the environment.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        if (Result made = gfx::createHeadlessGlDevice(8, 8, keepDriverLoaded); !made) return error = made.message, false;
        if (Result made = SdlWindow::create("menu test", width, 480 + WindowUi::kStripHeight, window); !made)
            return error = made.message, false;
        if (Result made = gfx::createWindowedGlDevice(window->handle(), device); !made) return error = made.message, false;
        // The UI's redraw callback holds this bare pointer, so the device has to outlive the UI.
        gfx::Device* d = device.get();
        ui = std::make_unique<WindowUi>(window->handle(), [d] { return gfx::showLastFrame(*d); });
        gfx::setWindowOverlay(*device, ui.get());
        window->attachUi(ui.get());
        // The back buffer is the client area without the strip, and stays 640 wide even when a
        // wider window leaves room for panels.
        device->ResetSize(640, 480);
        return true;
    }
    // Window and device let go of the UI before it is destroyed, and the UI goes before the device
    // its callback uses. The null checks cover an open that stopped halfway.
    ~MenuWindow() {
        if (window) window->attachUi(nullptr);
        if (device) gfx::setWindowOverlay(*device, nullptr);
        ui.reset();
        device.reset();
        window.reset();
    }
    void frame() {
        device->Clear(gfx::ClearTarget, gfx::argb(255, 40, 40, 40), 1, 0);
        device->Present();
    }
    std::deque<WindowEvent> key(SDL_Keycode sym, bool down) {
        // Zeroed, so no modifier is held: Return sent this way is never Alt+Enter.
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.keysym.sym = sym;
        std::deque<WindowEvent> out;
        ui->handleEvent(e, out);
        return out;
    }
    std::deque<WindowEvent> button(int x, int y, bool down) {
        SDL_Event e{};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
        std::deque<WindowEvent> out;
        ui->handleEvent(e, out);
        return out;
    }
};

}  // namespace qv::test
