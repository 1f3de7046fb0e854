// The menu strip's cost per frame in a window on SDL's offscreen driver (llvmpipe), 640 x 480 client:
// (a) a present with no overlay, the baseline; (b) the closed strip, drawn again from the last frame's
// drawing, no ImGui frame built; (c) the file menu dropped, one ImGui frame built per present.
#include <benchmark/benchmark.h>

#include <SDL2/SDL.h>

#include <cstdlib>
#include <deque>
#include <memory>

#include "platform/gfx/gl_device.h"
#include "platform/ui/window_ui.h"
#include "platform/window/sdl_window.h"

using namespace qv;

namespace {

struct Bench {
    std::unique_ptr<SdlWindow> window;
    std::unique_ptr<gfx::Device> device;
    std::unique_ptr<WindowUi> ui;

    bool open(bool withUi) {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        if (!SdlWindow::create("bench", 640, 480 + WindowUi::kStripHeight, window).ok()) return false;
        if (!gfx::createWindowedGlDevice(window->handle(), device).ok()) return false;
        device->ResetSize(640, 480);
        if (withUi) {
            gfx::Device* d = device.get();
            ui = std::make_unique<WindowUi>(window->handle(), [d] { return gfx::showLastFrame(*d); });
            gfx::setWindowOverlay(*device, ui.get());
        }
        return true;
    }
    ~Bench() {
        if (device) gfx::setWindowOverlay(*device, nullptr);
        ui.reset();
        device.reset();
        window.reset();
    }
    void key(SDL_Keycode sym) {
        std::deque<WindowEvent> out;
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = sym;
        ui->handleEvent(e, out);
        e.type = SDL_KEYUP;
        ui->handleEvent(e, out);
    }
    void frame() {
        device->Clear(gfx::ClearTarget | gfx::ClearZBuffer, gfx::argb(255, 64, 64, 64), 1, 0);
        device->Present();
    }
};

void run(benchmark::State& state, bool withUi, bool menuOpen) {
    Bench b;
    if (!b.open(withUi)) {
        state.SkipWithError("no SDL offscreen video driver");
        return;
    }
    for (int i = 0; i < 60; ++i) b.frame();  // the driver's first frames are slower
    if (menuOpen) {
        b.key(SDLK_F10);
        b.key(SDLK_DOWN);
    }
    const long builtBefore = b.ui ? b.ui->framesBuilt() : 0;
    for (auto _ : state) b.frame();
    if (b.ui) state.counters["imgui_frames"] = static_cast<double>(b.ui->framesBuilt() - builtBefore);
}

void BM_PresentWithoutMenu(benchmark::State& state) { run(state, false, false); }
void BM_PresentMenuClosed(benchmark::State& state) { run(state, true, false); }
void BM_PresentMenuOpen(benchmark::State& state) { run(state, true, true); }

}  // namespace

BENCHMARK(BM_PresentWithoutMenu)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_PresentMenuClosed)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_PresentMenuOpen)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(2.0);
