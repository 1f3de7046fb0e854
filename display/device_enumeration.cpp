/*
 * Turns a report of adapters, modes and devices into lists of usable combinations, then picks one
 * for windowed or fullscreen use. enumerateDevices filters an adapter's modes first, because the
 * formats that survive drive its device loop; fillCombination then completes each accepted set of
 * adapter format, back buffer format and windowed flag. The find functions walk the result in
 * stored order, and settingsOf takes the front of several lists, so the order of the constant
 * tables is an order of preference.
 */
#include "display/device_enumeration.h"

#include <algorithm>
#include <tuple>

namespace qv {

using gfx::D3DFormat;
using gfx::DeviceKind;

namespace {

// Both limits must hold: an 800x400 mode passes on width and is still dropped for its height.
constexpr std::uint32_t kMinFullscreenWidth = 640;
constexpr std::uint32_t kMinFullscreenHeight = 480;
constexpr int kMinColourChannelBits = 5;
// With a floor of 0 no format fails the alpha test; the same goes for the stencil floor below.
constexpr int kMinAlphaChannelBits = 0;
constexpr int kMinDepthBits = 15;
constexpr int kMinStencilBits = 0;

constexpr D3DFormat kAdapterFormats[] = {D3DFormat::X8R8G8B8, D3DFormat::X1R5G5B5, D3DFormat::R5G6B5,
                                         D3DFormat::A2R10G10B10};
constexpr D3DFormat kBackBufferFormats[] = {D3DFormat::A8R8G8B8, D3DFormat::X8R8G8B8, D3DFormat::A2R10G10B10,
                                            D3DFormat::R5G6B5,   D3DFormat::A1R5G5B5, D3DFormat::X1R5G5B5};
// The first entry a device supports with the back buffer becomes the chosen depth format, so D24X8
// wins over D24S8 when both fit.
constexpr D3DFormat kDepthFormats[] = {D3DFormat::D24X8, D3DFormat::D24S8, D3DFormat::D24X4S4, D3DFormat::D32};
constexpr DeviceKind kDeviceKinds[] = {DeviceKind::Hardware, DeviceKind::Software, DeviceKind::Reference};
// Fullscreen settings take the first interval that was kept, so IntervalImmediate is used whenever
// the device reports it.
constexpr std::uint32_t kIntervals[] = {gfx::IntervalImmediate, gfx::IntervalDefault, gfx::IntervalOne,
                                        gfx::IntervalTwo,       gfx::IntervalThree,   gfx::IntervalFour};

int alphaChannelBits(D3DFormat f) {
    switch (f) {
        case D3DFormat::A8R8G8B8: case D3DFormat::A8R3G3B2: return 8;
        case D3DFormat::A4R4G4B4: return 4;
        case D3DFormat::A2R10G10B10: case D3DFormat::A2B10G10R10: return 2;
        case D3DFormat::A1R5G5B5: return 1;
        default: return 0;
    }
}

template <class T, class V>
bool contains(const std::vector<T>& list, const V& value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

bool accepts(const gfx::DeviceReport& d, D3DFormat adapter, D3DFormat backBuffer, bool windowed) {
    return std::any_of(d.accepted.begin(), d.accepted.end(), [&](const gfx::FormatCombination& c) {
        return c.adapterFormat == adapter && c.backBufferFormat == backBuffer && c.windowed == windowed;
    });
}

// The report lists the pairs that fail, so a pair that is absent counts as a match.
bool depthMatches(const gfx::DeviceReport& d, D3DFormat depth, D3DFormat backBuffer) {
    return !contains(d.depthMismatches, std::make_pair(depth, backBuffer));
}

// The confirmation applied to each vertex-processing kind.
bool confirmDevice(const gfx::DeviceReport& d, VertexProcessing kind, D3DFormat backBuffer) {
    if (kind == VertexProcessing::PureHardware) return false;
    // Hardware and Software get the same answer here; whether the device has hardware transform
    // and light is tested by the caller.
    if (!contains(d.blendingTargets, backBuffer)) return false;
    return d.textureAlpha;
}

// Needs the two formats and the windowed flag of c set beforehand, and appends to its lists, so
// they must start empty. Depth formats, multisample types and present intervals end with at least
// one entry each; vertexProcessing may stay empty, which the caller has to check.
void fillCombination(const gfx::DeviceReport& d, DeviceCombination& c) {
    for (D3DFormat depth : kDepthFormats) {
        if (depthBits(depth) < kMinDepthBits || stencilBits(depth) < kMinStencilBits) continue;
        if (!contains(d.depthFormats, depth) || !depthMatches(d, depth, c.backBufferFormat)) continue;
        c.depthStencilFormats.push_back(depth);
    }
    // Keeps the list filled when no table entry fits, because settingsOf calls front() on it.
    if (c.depthStencilFormats.empty()) c.depthStencilFormats.push_back(D3DFormat::D16);

    // Type 0 goes in first and unconditionally, so the default settings start without
    // multisampling.
    c.multisampleTypes.push_back({0, 1});
    // Looping over the types on the outside gives ascending order however the report is sorted,
    // and the break keeps each type to one entry.
    for (std::uint32_t type = 1; type <= 16; ++type) {
        for (const gfx::MultisampleSupport& m : d.multisample) {
            if (m.type == type && m.backBufferFormat == c.backBufferFormat && m.windowed == c.windowed) {
                c.multisampleTypes.push_back({type, m.qualities});
                break;
            }
        }
    }
    // Has to run after both lists are complete: a conflict is kept only if its depth format and
    // its multisample type are both on offer in this combination.
    for (const gfx::DepthMultisampleConflict& conflict : d.conflicts) {
        if (!contains(c.depthStencilFormats, conflict.depthFormat)) continue;
        const bool offered = std::any_of(c.multisampleTypes.begin(), c.multisampleTypes.end(),
                                         [&](const MultisampleChoice& m) { return m.type == conflict.multisampleType; });
        if (offered) c.conflicts.push_back(conflict);
    }

    if (d.hardwareTransformAndLight && d.pureDevice && confirmDevice(d, VertexProcessing::PureHardware, c.backBufferFormat))
        c.vertexProcessing.push_back(VertexProcessing::PureHardware);
    // Pushed before Software, so front() yields hardware processing where the device can do it.
    if (d.hardwareTransformAndLight && confirmDevice(d, VertexProcessing::Hardware, c.backBufferFormat))
        c.vertexProcessing.push_back(VertexProcessing::Hardware);
    if (confirmDevice(d, VertexProcessing::Software, c.backBufferFormat))
        c.vertexProcessing.push_back(VertexProcessing::Software);

    for (std::uint32_t interval : kIntervals) {
        if (c.windowed && (interval == gfx::IntervalTwo || interval == gfx::IntervalThree || interval == gfx::IntervalFour))
            continue;
        // IntervalDefault is zero in Direct3D, so a bit test could not find it and it is admitted
        // by name. That also guarantees the list is never empty.
        if (interval == gfx::IntervalDefault || (d.presentIntervals & interval)) c.presentIntervals.push_back(interval);
    }
}

const gfx::DeviceReport* reportOf(const gfx::AdapterReport& adapter, DeviceKind kind) {
    for (const gfx::DeviceReport& d : adapter.devices)
        if (d.kind == kind) return &d;
    return nullptr;
}

// Calls front() on three lists, so each must hold an entry; enumerateDevices drops combinations
// without vertex processing for that reason. The display mode and present interval are left for
// the caller to fill in.
DeviceSettings settingsOf(const EnumeratedAdapter& adapter, const EnumeratedDevice& device,
                          const DeviceCombination& c) {
    DeviceSettings s;
    s.adapterOrdinal = adapter.ordinal;
    s.deviceKind = device.kind;
    s.adapterFormat = c.adapterFormat;
    s.backBufferFormat = c.backBufferFormat;
    s.windowed = c.windowed;
    s.depthStencilFormat = c.depthStencilFormats.front();
    s.multisampleType = c.multisampleTypes.front().type;
    s.multisampleQuality = 0;
    s.vertexProcessing = c.vertexProcessing.front();
    s.multisampleTypes = c.multisampleTypes;
    return s;
}

}  // namespace

// For uneven formats the smallest channel counts: R5G6B5 gives 5, which just meets the mode
// filter. Unlisted formats give 0 and so fail it.
int colourChannelBits(D3DFormat f) {
    switch (f) {
        case D3DFormat::R8G8B8: case D3DFormat::A8R8G8B8: case D3DFormat::X8R8G8B8: return 8;
        case D3DFormat::R5G6B5: case D3DFormat::X1R5G5B5: case D3DFormat::A1R5G5B5: return 5;
        case D3DFormat::A4R4G4B4: case D3DFormat::X4R4G4B4: return 4;
        case D3DFormat::R3G3B2: case D3DFormat::A8R3G3B2: return 2;
        case D3DFormat::A2B10G10R10: case D3DFormat::A2R10G10B10: return 10;
        default: return 0;
    }
}

// Stencil bits are not included: D24S8 gives 24 and D15S1 gives 15.
int depthBits(D3DFormat f) {
    switch (f) {
        case D3DFormat::D16: return 16;
        case D3DFormat::D15S1: return 15;
        case D3DFormat::D24X8: case D3DFormat::D24S8: case D3DFormat::D24X4S4: return 24;
        case D3DFormat::D32: return 32;
        default: return 0;
    }
}

int stencilBits(D3DFormat f) {
    switch (f) {
        case D3DFormat::D15S1: return 1;
        case D3DFormat::D24S8: return 8;
        case D3DFormat::D24X4S4: return 4;
        default: return 0;
    }
}

DeviceEnumeration enumerateDevices(const gfx::DisplayReport& report) {
    DeviceEnumeration out;
    // An unavailable display gives an empty enumeration, for which both find functions return
    // nullopt.
    if (!report.available) return out;
    for (const gfx::AdapterReport& a : report.adapters) {
        EnumeratedAdapter adapter;
        adapter.ordinal = a.ordinal;
        adapter.description = a.description;
        for (D3DFormat format : kAdapterFormats) {
            bool kept = false;
            for (const gfx::DisplayMode& m : a.modes) {
                if (m.format != format) continue;
                if (m.width < kMinFullscreenWidth || m.height < kMinFullscreenHeight) continue;
                if (colourChannelBits(m.format) < kMinColourChannelBits) continue;
                if (!contains(adapter.modes, m)) adapter.modes.push_back(m);
                kept = true;
            }
            // Added once per format however many modes it has, in table order, and only with at
            // least one usable mode behind it.
            if (kept) adapter.adapterFormats.push_back(format);
        }
        // findBestFullscreenSettings relies on this order, since its fallback is the first mode of
        // a format. 640x480 comes before 800x600, and at equal size and format 60 Hz comes before
        // 75 Hz.
        std::sort(adapter.modes.begin(), adapter.modes.end(), [](const gfx::DisplayMode& x, const gfx::DisplayMode& y) {
            return std::make_tuple(x.width, x.height, static_cast<std::uint32_t>(x.format), x.refreshRate) <
                   std::make_tuple(y.width, y.height, static_cast<std::uint32_t>(y.format), y.refreshRate);
        });

        for (DeviceKind kind : kDeviceKinds) {
            const gfx::DeviceReport* d = reportOf(a, kind);
            if (!d || !d->capsReadable) continue;
            EnumeratedDevice device;
            device.kind = kind;
            for (D3DFormat adapterFormat : adapter.adapterFormats) {
                for (D3DFormat backBuffer : kBackBufferFormats) {
                    if (alphaChannelBits(backBuffer) < kMinAlphaChannelBits) continue;
                    for (bool windowed : {false, true}) {
                        if (!accepts(*d, adapterFormat, backBuffer, windowed)) continue;
                        DeviceCombination c;
                        c.adapterFormat = adapterFormat;
                        c.backBufferFormat = backBuffer;
                        c.windowed = windowed;
                        fillCombination(*d, c);
                        // A combination no vertex processing confirms cannot make a device.
                        if (c.vertexProcessing.empty()) continue;
                        device.combinations.push_back(std::move(c));
                    }
                }
            }
            // Devices without combinations are left out, and so are adapters without devices
            // below.
            if (!device.combinations.empty()) adapter.devices.push_back(std::move(device));
        }
        if (!adapter.devices.empty()) out.adapters.push_back(std::move(adapter));
    }
    return out;
}

std::optional<DeviceSettings> findBestWindowedSettings(const DeviceEnumeration& enumeration,
                                                       const gfx::DisplayMode& desktop, std::uint32_t clientWidth,
                                                       std::uint32_t clientHeight) {
    const EnumeratedAdapter* bestAdapter = nullptr;
    const EnumeratedDevice* bestDevice = nullptr;
    const DeviceCombination* best = nullptr;
    for (const EnumeratedAdapter& a : enumeration.adapters) {
        for (const EnumeratedDevice& d : a.devices) {
            for (const DeviceCombination& c : d.combinations) {
                // A window shares the desktop's display mode, so only combinations made for the
                // desktop format qualify.
                if (!c.windowed || c.adapterFormat != desktop.format) continue;
                const bool hardware = d.kind == DeviceKind::Hardware;
                const bool matches = c.backBufferFormat == c.adapterFormat;
                // The first candidate is taken, a hardware device replaces one of another kind,
                // and hardware with equal formats wins outright. On an X8R8G8B8 desktop, a
                // hardware device's A8R8G8B8 back buffer may be held first, then X8R8G8B8 replaces
                // it and ends the search. Testing !best first protects the read of bestDevice.
                if (!best || (bestDevice->kind != DeviceKind::Hardware && hardware) || (hardware && matches)) {
                    bestAdapter = &a, bestDevice = &d, best = &c;
                    if (hardware && matches) goto chosen;
                }
            }
        }
    }
chosen:
    if (!best) return std::nullopt;
    DeviceSettings s = settingsOf(*bestAdapter, *bestDevice, *best);
    // Format and refresh rate stay those of the desktop; only the size is replaced by the client
    // area's.
    s.displayMode = desktop;
    s.displayMode.width = clientWidth;
    s.displayMode.height = clientHeight;
    s.presentInterval = gfx::IntervalOne;  // presents wait for the vertical retrace
    return s;
}

std::optional<DeviceSettings> findBestFullscreenSettings(const DeviceEnumeration& enumeration,
                                                         const gfx::DisplayMode& desktop) {
    const EnumeratedAdapter* bestAdapter = nullptr;
    const EnumeratedDevice* bestDevice = nullptr;
    const DeviceCombination* best = nullptr;
    for (const EnumeratedAdapter& a : enumeration.adapters) {
        for (const EnumeratedDevice& d : a.devices) {
            for (const DeviceCombination& c : d.combinations) {
                if (c.windowed) continue;
                const bool hardware = d.kind == DeviceKind::Hardware;
                const bool matchesDesktop = c.adapterFormat == desktop.format;
                const bool matchesBackBuffer = c.backBufferFormat == c.adapterFormat;
                // Beyond the windowed rules, a hardware combination in the desktop format replaces
                // a held one in another format. Once the held one has the desktop format, only a
                // hardware combination whose back buffer matches too can displace a hardware
                // choice.
                if (!best || (bestDevice->kind != DeviceKind::Hardware && hardware) ||
                    (hardware && best->adapterFormat != desktop.format && matchesDesktop) ||
                    (hardware && matchesDesktop && matchesBackBuffer)) {
                    bestAdapter = &a, bestDevice = &d, best = &c;
                    if (hardware && matchesDesktop && matchesBackBuffer) goto chosen;
                }
            }
        }
    }
chosen:
    if (!best) return std::nullopt;
    const gfx::DisplayMode* mode = nullptr;
    // An exact match of size and refresh rate wins; otherwise the first mode of the format stays.
    // With 640x480 and 1024x768 listed at 75 Hz and a desktop of 1024x768 at 60 Hz, the result is
    // 640x480.
    for (const gfx::DisplayMode& m : bestAdapter->modes) {
        if (m.format != best->adapterFormat) continue;
        if (m.width == desktop.width && m.height == desktop.height && m.refreshRate == desktop.refreshRate) {
            mode = &m;
            break;
        }
        if (!mode) mode = &m;
    }
    // enumerateDevices lists a format only with a mode behind it, so this covers an enumeration
    // filled some other way.
    if (!mode) return std::nullopt;
    DeviceSettings s = settingsOf(*bestAdapter, *bestDevice, *best);
    s.displayMode = *mode;
    s.presentInterval = best->presentIntervals.front();
    return s;
}

}  // namespace qv
