#pragma once
// Every adapter, device type, display mode and format combination the engine can use, filtered by its
// requirements, and the choice of the settings to start with.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/gfx/display_report.h"

namespace qv {

enum class VertexProcessing : std::uint32_t { Software = 1, Mixed = 2, Hardware = 3, PureHardware = 4 };

struct MultisampleChoice {
    std::uint32_t type = 0;
    std::uint32_t qualities = 1;
};

struct DeviceCombination {
    gfx::D3DFormat adapterFormat = gfx::D3DFormat::Unknown;
    gfx::D3DFormat backBufferFormat = gfx::D3DFormat::Unknown;
    bool windowed = false;
    std::vector<gfx::D3DFormat> depthStencilFormats;
    std::vector<MultisampleChoice> multisampleTypes;
    std::vector<gfx::DepthMultisampleConflict> conflicts;
    std::vector<VertexProcessing> vertexProcessing;
    std::vector<std::uint32_t> presentIntervals;
};

struct EnumeratedDevice {
    gfx::DeviceKind kind = gfx::DeviceKind::Hardware;
    std::vector<DeviceCombination> combinations;
};

struct EnumeratedAdapter {
    std::uint32_t ordinal = 0;
    std::string description;
    std::vector<gfx::DisplayMode> modes;           // sorted by width, height, format, refresh rate
    std::vector<gfx::D3DFormat> adapterFormats;    // the formats that kept a mode, in the order tried
    std::vector<EnumeratedDevice> devices;
};

struct DeviceEnumeration {
    std::vector<EnumeratedAdapter> adapters;
};

struct DeviceSettings {
    std::uint32_t adapterOrdinal = 0;
    gfx::DeviceKind deviceKind = gfx::DeviceKind::Hardware;
    gfx::D3DFormat adapterFormat = gfx::D3DFormat::Unknown;
    gfx::D3DFormat backBufferFormat = gfx::D3DFormat::Unknown;
    gfx::D3DFormat depthStencilFormat = gfx::D3DFormat::Unknown;
    std::uint32_t multisampleType = 0, multisampleQuality = 0;
    VertexProcessing vertexProcessing = VertexProcessing::Software;
    std::uint32_t presentInterval = gfx::IntervalOne;
    gfx::DisplayMode displayMode;  // windowed: the desktop mode with the client size
    bool windowed = true;
    // Lists of the chosen combination, for the later multisampling choice.
    std::vector<MultisampleChoice> multisampleTypes;
};

// Colour bits per channel of a display format (0 for formats the framework does not know).
int colourChannelBits(gfx::D3DFormat format);
int depthBits(gfx::D3DFormat format);
int stencilBits(gfx::D3DFormat format);

DeviceEnumeration enumerateDevices(const gfx::DisplayReport& report);

// The best windowed settings on the desktop's format (of adapter 0); none when the desktop's format is
// not usable.
std::optional<DeviceSettings> findBestWindowedSettings(const DeviceEnumeration& enumeration,
                                                       const gfx::DisplayMode& desktop, std::uint32_t clientWidth,
                                                       std::uint32_t clientHeight);
std::optional<DeviceSettings> findBestFullscreenSettings(const DeviceEnumeration& enumeration,
                                                         const gfx::DisplayMode& desktop);

}  // namespace qv
