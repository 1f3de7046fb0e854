#pragma once
// What the machine offers for a display device, told in Direct3D 9's terms: adapters with their display
// modes and desktop mode, and per device type the formats, depth buffers and sample counts it accepts.
// The device framework chooses its settings from this report; tests hand it made-up adapters.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace qv::gfx {

// D3DFORMAT values of the formats the framework names.
enum class D3DFormat : std::uint32_t {
    Unknown = 0,
    R8G8B8 = 20, A8R8G8B8 = 21, X8R8G8B8 = 22, R5G6B5 = 23, X1R5G5B5 = 24, A1R5G5B5 = 25, A4R4G4B4 = 26,
    R3G3B2 = 27, A8R3G3B2 = 29, X4R4G4B4 = 30, A2B10G10R10 = 31, A2R10G10B10 = 35,
    D32 = 71, D15S1 = 73, D24S8 = 75, D24X8 = 77, D24X4S4 = 79, D16 = 80,
};

// D3DDEVTYPE values.
enum class DeviceKind : std::uint32_t { Hardware = 1, Reference = 2, Software = 3 };

// D3DPRESENT_INTERVAL flags.
enum PresentInterval : std::uint32_t {
    IntervalDefault = 0, IntervalOne = 1, IntervalTwo = 2, IntervalThree = 4, IntervalFour = 8,
    IntervalImmediate = 0x80000000u,
};

struct DisplayMode {
    std::uint32_t width = 0, height = 0, refreshRate = 0;
    D3DFormat format = D3DFormat::Unknown;
    bool operator==(const DisplayMode&) const = default;
};

struct FormatCombination {
    D3DFormat adapterFormat = D3DFormat::Unknown, backBufferFormat = D3DFormat::Unknown;
    bool windowed = false;
};

struct MultisampleSupport {
    D3DFormat backBufferFormat = D3DFormat::Unknown;
    bool windowed = false;
    std::uint32_t type = 0;       // 0 (none) to 16 samples
    std::uint32_t qualities = 1;  // quality levels the device offers for it
};

struct DepthMultisampleConflict {
    D3DFormat depthFormat = D3DFormat::Unknown;
    std::uint32_t multisampleType = 0;
};

// One device type of an adapter.
struct DeviceReport {
    DeviceKind kind = DeviceKind::Hardware;
    bool capsReadable = true;
    bool nullReference = false;                // a reference device without its rasteriser
    bool hardwareTransformAndLight = true;
    bool pureDevice = false;
    bool textureAlpha = true;                  // D3DPTEXTURECAPS_ALPHA or ALPHAPALETTE
    std::uint32_t presentIntervals = IntervalOne | IntervalImmediate;  // what the caps report
    std::vector<FormatCombination> accepted;   // what the device type check accepts
    std::vector<D3DFormat> depthFormats;       // creatable as depth/stencil surfaces
    std::vector<std::pair<D3DFormat, D3DFormat>> depthMismatches;  // (depth, back buffer) refused together
    std::vector<D3DFormat> blendingTargets;    // back-buffer formats usable as blending render targets
    std::vector<MultisampleSupport> multisample;  // type 0 need not be listed: it is always supported
    std::vector<DepthMultisampleConflict> conflicts;
};

struct AdapterReport {
    std::uint32_t ordinal = 0;
    std::string description;
    DisplayMode desktop;
    std::vector<DisplayMode> modes;
    std::vector<DeviceReport> devices;
};

struct DisplayReport {
    bool available = true;  // false: no display system at all (the framework's "no Direct3D")
    std::vector<AdapterReport> adapters;
};

// What the framework hands the device when it creates or resets it, built from the chosen settings.
struct PresentParameters {
    std::uint32_t width = 640, height = 480;  // the client size in a window, the display mode's in full screen
    std::uint32_t refreshRate = 0;            // 0 in a window
    bool windowed = true;
    D3DFormat backBufferFormat = D3DFormat::X8R8G8B8;
    D3DFormat depthStencilFormat = D3DFormat::D16;
    std::uint32_t multisampleType = 0, multisampleQuality = 0;
    std::uint32_t presentInterval = IntervalOne;
    DeviceKind deviceKind = DeviceKind::Hardware;
};

// The device every GlDevice is: one hardware device drawing 32-bit back buffers (and 16-bit ones on a
// 16-bit desktop) with 16- and 24-bit depth, multisampled up to maxSamples, on one adapter whose
// desktop is `desktop` and whose modes are `modes` (the desktop alone when empty).
DisplayReport glDisplayReport(const DisplayMode& desktop, std::vector<DisplayMode> modes, std::uint32_t maxSamples,
                              std::string description);
// The report of a machine without a real display: a 640 x 480 32-bit desktop at 60 Hz.
DisplayReport defaultDisplayReport();

}  // namespace qv::gfx
