// The windowed device on SDL's offscreen video driver (no display needed).
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/gfx/gl_device.h"
#include "platform/window/sdl_window.h"

using namespace qv;
using namespace qv::gfx;

TEST(GlWindowedDevice, TakesTheWindowSizeAndPresents) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    // SDL unloads the GL driver when its video system quits, which leaves the driver's own leaks
    // without a module name for the leak checker; a headless device keeps the driver loaded.
    std::unique_ptr<Device> keepDriverLoaded;
    const Result headless = createHeadlessGlDevice(8, 8, keepDriverLoaded);
    ASSERT_NE(keepDriverLoaded, nullptr) << headless.message;
    std::unique_ptr<SdlWindow> window;
    if (const Result made = SdlWindow::create("device test", 80, 40, window); !made)
        GTEST_SKIP() << "no SDL video driver: " << made.message;
    std::unique_ptr<Device> dev;
    const Result windowed = createWindowedGlDevice(window->handle(), dev);
    ASSERT_NE(dev, nullptr) << windowed.message;
    EXPECT_EQ(dev->BackBufferWidth(), 80u);
    EXPECT_EQ(dev->BackBufferHeight(), 40u);
    dev->Clear(ClearTarget | ClearZBuffer, argb(255, 0, 0, 0), 1, 0);
    dev->BeginScene();
    struct V { float x, y, z, rhw; Color c; };
    const Color red = argb(255, 255, 0, 0);
    const V q[4] = {{0, 0, 0, 1, red}, {10, 0, 0, 1, red}, {10, 5, 0, 1, red}, {0, 5, 0, 1, red}};
    dev->SetFVF(FvfXyzrhw | FvfDiffuse);
    dev->DrawPrimitiveUP(PrimitiveType::TriangleFan, 2, q, sizeof(V));
    dev->EndScene();
    EXPECT_EQ(dev->Present(), DeviceStatus::Ok);
    std::uint32_t w = 0, h = 0;
    std::vector<std::uint8_t> px;
    ASSERT_TRUE(dev->ReadBackBuffer(w, h, px));
    ASSERT_EQ(w, 80u);
    EXPECT_EQ(px[0], 255);                        // top-left pixel is in the rectangle
    EXPECT_EQ(px[(5 * 80 + 0) * 4], 0);           // row 5 is below it
    EXPECT_EQ(px[(0 * 80 + 10) * 4], 0);          // column 10 is right of it
    EXPECT_TRUE(dev->Reset());                    // takes the window's size again
    EXPECT_EQ(dev->BackBufferWidth(), 80u);
    dev.reset();
}
