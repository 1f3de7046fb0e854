// The inspector in a window: its panels beside the picture, which keeps its size and every pixel.
#include <gtest/gtest.h>

#include <vector>

#include "platform/ui/inspector_ui.h"
#include "tests/platform/ui/menu_window.h"

namespace qv {
namespace {

// A picture whose every quarter has its own colour, cleared through viewports.
void patternedFrame(gfx::Device& device) {
    const gfx::Color colours[4] = {gfx::argb(255, 200, 40, 40), gfx::argb(255, 40, 200, 40), gfx::argb(255, 40, 40, 200),
                                   gfx::argb(255, 220, 220, 60)};
    const std::uint32_t w = device.BackBufferWidth() / 2, h = device.BackBufferHeight() / 2;
    for (int q = 0; q < 4; ++q) {
        gfx::Viewport v;
        v.x = (q % 2) * w, v.y = (q / 2) * h, v.width = w, v.height = h;
        device.SetViewport(v);
        device.Clear(gfx::ClearTarget, colours[q], 1, 0);
    }
    device.Present();
}

// The window's pixels after a frame, the device at the client size as the engine's size message has it.
std::vector<std::uint8_t> windowAfterFrame(test::MenuWindow& w, int& width, int& height) {
    w.device->Reset();
    w.ui->readNextDraw();
    patternedFrame(*w.device);
    return w.ui->windowPixels(width, height);
}

// The offscreen driver's surface keeps the size it was made at, so the window is made as wide as the
// picture and the panels from the start, the width it grows to when the inspector opens (the window
// tests see it grow on a real screen).
TEST(InspectorBeside, ThePanelsLieBesideThePictureAndItKeepsEveryPixel) {
    int width = 0, height = 0;
    std::vector<std::uint8_t> alone;
    {
        test::MenuWindow w;
        if (!w.open()) GTEST_SKIP() << "no SDL video driver: " << w.error;
        alone = windowAfterFrame(w, width, height);
        ASSERT_EQ(width, 640);
        ASSERT_EQ(height, 500);
    }
    test::MenuWindow w;
    if (!w.open(640 + InspectorUi::kPanelWidth)) GTEST_SKIP() << "no SDL video driver: " << w.error;
    InspectorUi inspector;
    w.ui->setInspector(&inspector);
    inspector.setOpen(true);
    ASSERT_EQ(w.ui->wantedSideInset(), InspectorUi::kPanelWidth);
    w.ui->setSideInset(InspectorUi::kPanelWidth);
    const std::vector<std::uint8_t> beside = windowAfterFrame(w, width, height);
    ASSERT_EQ(width, 640 + InspectorUi::kPanelWidth);
    ASSERT_EQ(height, 500);
    int cw = 0, ch = 0;
    ASSERT_TRUE(w.window->clientSize(cw, ch));
    EXPECT_EQ(cw, 640);
    EXPECT_EQ(ch, 480);
    EXPECT_EQ(w.device->BackBufferWidth(), 640u);
    EXPECT_EQ(w.device->BackBufferHeight(), 480u);
    // Below the strip, the picture's 640 columns of every row are those of the window without the
    // inspector, byte for byte.
    const std::size_t row = std::size_t(width) * 4, aloneRow = 640 * 4;
    long differing = 0;
    for (int y = WindowUi::kStripHeight; y < 500; ++y)
        for (std::size_t b = 0; b < aloneRow; ++b) differing += beside[y * row + b] != alone[y * aloneRow + b];
    EXPECT_EQ(differing, 0);
    // Beside it the panels: ImGui's dark backgrounds and their light titles, none of the picture's colours.
    long dark = 0, light = 0, n = 0;
    for (int y = WindowUi::kStripHeight; y < 500; ++y)
        for (int x = 640; x < width; ++x, ++n) {
            const std::uint8_t* p = &beside[y * row + std::size_t(x) * 4];
            dark += p[0] < 60 && p[1] < 60 && p[2] < 70;
            light += p[0] > 180 && p[1] > 180 && p[2] > 180;
        }
    EXPECT_GT(double(dark) / double(n), 0.5);
    EXPECT_GT(light, 100);

    // Closed, the panels want no room; the picture is not drawn over.
    inspector.setOpen(false);
    EXPECT_EQ(w.ui->wantedSideInset(), 0);
    w.ui->setInspector(nullptr);
}

}  // namespace
}  // namespace qv
