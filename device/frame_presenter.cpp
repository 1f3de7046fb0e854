/*
 * Draws and presents one frame; a missing device, or any status but Ok before or after drawing,
 * gives false.
 */
#include "device/frame_presenter.h"

#include "world/context.h"
#include "platform/gfx/device.h"
#include "render/render_frame.h"

namespace qv {

bool renderAndPresent(EngineContext& engine) {
    gfx::Device* device = engine.device();
    if (!device) return false;
    if (device->TestCooperativeLevel() != gfx::DeviceStatus::Ok) return false;
    renderFrame(engine);
    return device->Present() == gfx::DeviceStatus::Ok;
}

}  // namespace qv
