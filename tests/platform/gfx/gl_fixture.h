#pragma once
// One headless GL device for a whole test program (programs compile once), reset before each test.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/gl_device.h"

namespace qv::gfx::testing {

struct Rgb {
    int r, g, b;
};

inline Device& sharedGlDevice() {
    static std::unique_ptr<Device> device;  // one per test program; never reached from engine code
    if (!device) {
        std::string error;
        device = createHeadlessGlDevice(64, 64, &error);
        if (!device) ADD_FAILURE() << "headless OpenGL could not be created: " << error;
    }
    return *device;
}

class GlTest : public ::testing::Test {
protected:
    static constexpr std::uint32_t kSize = 64;
    void SetUp() override {
        dev = &sharedGlDevice();
        ASSERT_NE(dev, nullptr);
        ASSERT_TRUE(dev->ResetSize(kSize, kSize)) << "headless GL device missing";
        dev->Clear(ClearTarget | ClearZBuffer | ClearStencil, argb(255, 0, 0, 0), 1.0f, 0);
        dev->BeginScene();
    }
    // Ends the scene, presents and reads the frame.
    void finish() {
        dev->EndScene();
        dev->Present();
        std::uint32_t w = 0, h = 0;
        ASSERT_TRUE(dev->ReadBackBuffer(w, h, pixels));
        ASSERT_EQ(w, kSize);
        ASSERT_EQ(h, kSize);
    }
    Rgb at(int x, int y) const {
        const std::uint8_t* p = &pixels[(std::size_t(y) * kSize + std::size_t(x)) * 4];
        return {p[0], p[1], p[2]};
    }
    // True when pixel (x, y) is within `tolerance` levels of the expected colour.
    ::testing::AssertionResult near(int x, int y, Rgb e, int tolerance = 3) const {
        const Rgb c = at(x, y);
        if (std::abs(c.r - e.r) <= tolerance && std::abs(c.g - e.g) <= tolerance && std::abs(c.b - e.b) <= tolerance)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is (" << c.r << ", " << c.g << ", "
                                             << c.b << "), expected (" << e.r << ", " << e.g << ", " << e.b << ")";
    }
    Device* dev = nullptr;
    std::vector<std::uint8_t> pixels;
};

}  // namespace qv::gfx::testing
