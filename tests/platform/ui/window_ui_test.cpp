// The menu bar in a window on SDL's offscreen video driver (no display needed).
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cstdlib>

#include "tests/platform/ui/menu_window.h"

namespace qv {
namespace {

using test::MenuWindow;

bool has(const std::deque<WindowEvent>& events, WindowEvent::Kind kind, int code = -1) {
    for (const WindowEvent& e : events)
        if (e.kind == kind && (code < 0 || e.code == code)) return true;
    return false;
}

TEST(WindowUi, ClosedMenuBuildsNoFramesAndTheClientKeepsItsSize) {
    MenuWindow w;
    if (!w.open()) GTEST_SKIP() << "no SDL video driver: " << w.error;
    // Before the first frame nothing can be drawn over: the box is left to the fallback.
    EXPECT_EQ(w.ui->messageBox("x", "t", false), -1);
    int cw = 0, ch = 0;
    ASSERT_TRUE(w.window->clientSize(cw, ch));
    EXPECT_EQ(cw, 640);
    EXPECT_EQ(ch, 480);
    EXPECT_TRUE(w.device->Reset());  // a reset takes the client area, not the window
    EXPECT_EQ(w.device->BackBufferHeight(), 480u);
    w.frame();
    const long first = w.ui->framesBuilt();
    EXPECT_GE(first, 1);  // the closed strip is drawn once...
    for (int i = 0; i < 10; ++i) w.frame();
    EXPECT_EQ(w.ui->framesBuilt(), first);  // ...and drawn again without building frames
}

// Share of pixels in a rectangle of the window picture that are close to a colour.
double shareNear(const std::vector<std::uint8_t>& px, int width, int x0, int y0, int x1, int y1, int r, int g, int b,
                 int tolerance = 24) {
    int n = 0, near = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x, ++n) {
            const std::uint8_t* p = &px[(static_cast<std::size_t>(y) * width + x) * 4];
            near += std::abs(p[0] - r) < tolerance && std::abs(p[1] - g) < tolerance && std::abs(p[2] - b) < tolerance;
        }
    return n ? double(near) / n : 0.0;
}

TEST(WindowUi, TheStripIsDrawnAboveTheSceneAndTheDroppedMenuOverIt) {
    MenuWindow w;
    if (!w.open()) GTEST_SKIP() << "no SDL video driver: " << w.error;
    w.ui->readNextDraw();
    w.frame();  // the scene is a dark grey clear
    int width = 0, height = 0;
    std::vector<std::uint8_t> px = w.ui->windowPixels(width, height);
    ASSERT_EQ(width, 640);
    ASSERT_EQ(height, 500);
    // The strip: a light background with dark text in the titles' place; the client area the scene.
    EXPECT_GT(shareNear(px, width, 0, 0, 640, WindowUi::kStripHeight, 240, 240, 240), 0.8);
    EXPECT_GT(shareNear(px, width, 0, 2, 120, WindowUi::kStripHeight - 2, 0, 0, 0, 140), 0.03);
    EXPECT_LT(shareNear(px, width, 300, 2, 640, WindowUi::kStripHeight - 2, 0, 0, 0, 140), 0.001);  // no title there
    EXPECT_GT(shareNear(px, width, 0, WindowUi::kStripHeight, 640, 500, 40, 40, 40), 0.99);

    std::deque<WindowEvent> out;
    w.key(SDLK_F10, true);
    w.key(SDLK_DOWN, true);
    w.ui->readNextDraw();
    ASSERT_TRUE(gfx::showLastFrame(*w.device));
    px = w.ui->windowPixels(width, height);
    // The dropped menu lies over the top left of the scene, its first item highlighted.
    EXPECT_GT(shareNear(px, width, 0, WindowUi::kStripHeight + 2, 120, WindowUi::kStripHeight + 60, 240, 240, 240) +
                  shareNear(px, width, 0, WindowUi::kStripHeight + 2, 120, WindowUi::kStripHeight + 60, 48, 105, 196),
              0.6);
    EXPECT_GT(shareNear(px, width, 300, 200, 640, 500, 40, 40, 40), 0.99);
}

TEST(WindowUi, KeyboardAndMouseOpenTheMenuAndChooseCommands) {
    MenuWindow w;
    if (!w.open()) GTEST_SKIP() << "no SDL video driver: " << w.error;
    w.frame();
    auto out = w.key(SDLK_F10, true);
    EXPECT_TRUE(has(out, WindowEvent::Kind::EnterMenuLoop));
    w.key(SDLK_F10, false);
    const long before = w.ui->framesBuilt();
    w.key(SDLK_DOWN, true);
    EXPECT_GT(w.ui->framesBuilt(), before);  // an open menu is drawn as it changes
    w.key(SDLK_DOWN, false);
    out = w.key(SDLK_RETURN, true);
    EXPECT_TRUE(has(out, WindowEvent::Kind::ExitMenuLoop));
    EXPECT_TRUE(has(out, WindowEvent::Kind::Command, kCommandOpenMovie));
    EXPECT_TRUE(w.key(SDLK_RETURN, false).empty());

    // A click on the first title drops it; the items lie below the strip.
    out = w.button(20, 8, true);
    EXPECT_TRUE(has(out, WindowEvent::Kind::EnterMenuLoop));
    w.button(20, 8, false);
    ASSERT_TRUE(w.ui->menuOpen());
    // Walk down the dropped menu until an item answers with a command.
    int command = 0;
    for (int y = WindowUi::kStripHeight + 2; y < 200 && command == 0; y += 2) {
        w.button(20, y, true);
        for (const WindowEvent& e : w.button(20, y, false))
            if (e.kind == WindowEvent::Kind::Command) command = e.code;
    }
    EXPECT_EQ(command, kCommandOpenMovie);
    EXPECT_FALSE(w.ui->menuOpen());

    // A click in the client area while closed is the program's.
    EXPECT_TRUE(w.button(300, 300, true).empty());
    // Alt+Enter is the full-screen switch.
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = SDLK_RETURN;
    e.key.keysym.mod = KMOD_LALT;
    std::deque<WindowEvent> toggled;
    EXPECT_TRUE(w.ui->handleEvent(e, toggled));
    EXPECT_TRUE(has(toggled, WindowEvent::Kind::ToggleFullscreen));
}

}  // namespace
}  // namespace qv
