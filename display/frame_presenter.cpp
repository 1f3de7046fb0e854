/*
 * Runs one frame through the device and carries the lost-device state from pass to pass in
 * DeviceFramework::deviceLost. Present sets the flag, and a later pass clears it once the
 * cooperative level is Ok. Device objects are released when the loss is noticed, so rendering does
 * not resume on stale ones.
 */
#include "display/frame_presenter.h"

#include <chrono>

#include "display/device_framework.h"
#include "base/gfx/device.h"
#include "render/device_objects.h"
#include "render/render_frame.h"
#include "world/context.h"

namespace qv {

bool renderAndPresent(EngineContext& engine) {
    gfx::Device* device = engine.device();
    if (!device) return false;
    DeviceFramework& fw = deviceFramework(engine);
    if (fw.deviceLost) {
        const gfx::DeviceStatus status = device->TestCooperativeLevel();
        if (status == gfx::DeviceStatus::NotReset) {
            // In a window the desktop may have changed its format while the device was lost.
            if (fw.windowed) rereadDesktopFormat(engine);
            showDeviceError(engine, resetDevice(engine), true);
            // The flag stays set even after a successful reset; the next pass tests the device
            // again, finds it Ok and renders.
            return false;
        }
        if (status != gfx::DeviceStatus::Ok) return false;
        fw.deviceLost = false;
    }
    using Clock = std::chrono::steady_clock;
    // The clock is read only when timing is asked for.
    const Clock::time_point begun = fw.timeFrames ? Clock::now() : Clock::time_point{};
    // A negative result skips the present and leaves the last measured times unchanged.
    if (renderFrame(engine) < 0) return false;
    const Clock::time_point rendered = fw.timeFrames ? Clock::now() : Clock::time_point{};
    const gfx::DeviceStatus presented = device->Present();
    if (fw.timeFrames) {
        fw.lastRenderMs = std::chrono::duration<float, std::milli>(rendered - begun).count();
        fw.lastPresentMs = std::chrono::duration<float, std::milli>(Clock::now() - rendered).count();
    }
    if (presented == gfx::DeviceStatus::Lost || presented == gfx::DeviceStatus::NotReset) {
        // What the device made is gone with it; the renderer makes it again after the reset.
        fw.deviceLost = true;
        fw.deviceObjectsReady = false;
        releaseRendererDeviceObjects(engine);
        return false;
    }
    if (presented == gfx::DeviceStatus::DriverInternalError) {
        showDeviceError(engine, deviceFailure(gfx::DeviceStatus::DriverInternalError), true);
        return false;
    }
    return true;
}

}  // namespace qv
