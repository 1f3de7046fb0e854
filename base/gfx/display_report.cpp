/*
 * Describes an OpenGL-backed machine as one adapter holding one hardware device, from fixed format
 * tables and the caller's desktop, modes and sample limit. The default report goes through the
 * same builder, so both have the same shape.
 */
#include "base/gfx/display_report.h"

namespace qv::gfx {

DisplayReport glDisplayReport(const DisplayMode& desktop, std::vector<DisplayMode> modes, std::uint32_t maxSamples,
                              std::string description) {
    // The device draws into its own framebuffer, so the back buffer does not depend on the desktop's
    // depth; a 16-bit desktop is offered its own format as well, as a Direct3D driver would.
    DeviceReport device;
    device.kind = DeviceKind::Hardware;
    device.presentIntervals = IntervalOne | IntervalImmediate;
    device.depthFormats = {D3DFormat::D24X8, D3DFormat::D24S8, D3DFormat::D16};
    device.blendingTargets = {D3DFormat::A8R8G8B8, D3DFormat::X8R8G8B8, D3DFormat::R5G6B5, D3DFormat::X1R5G5B5};
    const D3DFormat adapterFormats[] = {D3DFormat::X8R8G8B8, D3DFormat::X1R5G5B5, D3DFormat::R5G6B5,
                                        D3DFormat::A2R10G10B10};
    for (D3DFormat adapter : adapterFormats) {
        for (bool windowed : {false, true}) {
            // Four adapter formats in two window modes give 16 pairs with the 32-bit back buffers;
            // the two 16-bit formats add themselves in both modes, making 20 entries.
            device.accepted.push_back({adapter, D3DFormat::A8R8G8B8, windowed});
            device.accepted.push_back({adapter, D3DFormat::X8R8G8B8, windowed});
            if (adapter == D3DFormat::R5G6B5 || adapter == D3DFormat::X1R5G5B5)
                device.accepted.push_back({adapter, adapter, windowed});
        }
    }
    // Counts double from 2, so a limit of 4 or 6 lists 2 and 4 samples, and a limit of 0 or 1
    // lists none.
    for (std::uint32_t samples = 2; samples <= 16 && samples <= maxSamples; samples *= 2) {
        for (D3DFormat bb : {D3DFormat::A8R8G8B8, D3DFormat::X8R8G8B8}) {
            for (bool windowed : {false, true}) device.multisample.push_back({bb, windowed, samples, 1});
        }
    }
    AdapterReport adapter;
    adapter.ordinal = 0;
    adapter.description = std::move(description);
    adapter.desktop = desktop;
    // A caller with no modes still gets a one-entry list, so the adapter has at least its desktop
    // mode.
    adapter.modes = modes.empty() ? std::vector<DisplayMode>{desktop} : std::move(modes);
    adapter.devices.push_back(std::move(device));
    DisplayReport report;
    report.adapters.push_back(std::move(adapter));
    return report;
}

DisplayReport defaultDisplayReport() {
    return glDisplayReport(DisplayMode{640, 480, 60, D3DFormat::X8R8G8B8}, {}, 4, "OpenGL 3.3");
}

}  // namespace qv::gfx
