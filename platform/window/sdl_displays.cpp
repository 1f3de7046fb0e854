/*
 * Builds the display report by asking SDL for the desktop mode and mode list of each display.
 * glDisplayReport turns one display into adapters, and the loop joins these into a single report.
 */
#include "platform/window/sdl_displays.h"

#include <SDL2/SDL.h>

namespace qv {

// Formats are matched by bit layout and alpha is dropped where the target has an X. SDL's RGB888
// occupies 32 bits with an unused byte, hence X8R8G8B8. Others give Unknown.
gfx::D3DFormat d3dFormatOfSdlPixelFormat(std::uint32_t f) {
    switch (f) {
        case SDL_PIXELFORMAT_RGB888: case SDL_PIXELFORMAT_ARGB8888: return gfx::D3DFormat::X8R8G8B8;
        case SDL_PIXELFORMAT_RGB565: return gfx::D3DFormat::R5G6B5;
        case SDL_PIXELFORMAT_RGB555: case SDL_PIXELFORMAT_ARGB1555: return gfx::D3DFormat::X1R5G5B5;
        case SDL_PIXELFORMAT_ARGB2101010: return gfx::D3DFormat::A2R10G10B10;
        case SDL_PIXELFORMAT_RGB332: return gfx::D3DFormat::R3G3B2;
        case SDL_PIXELFORMAT_RGB444: return gfx::D3DFormat::X4R4G4B4;
        default: return gfx::D3DFormat::Unknown;
    }
}

gfx::DisplayReport describeSdlDisplays(std::uint32_t maxSamples, const std::string& deviceDescription) {
    gfx::DisplayReport report;
    const int displays = SDL_GetNumVideoDisplays();
    for (int d = 0; d < displays; ++d) {
        SDL_DisplayMode desktop{};
        // A display that cannot be read is skipped; the rest are still reported.
        if (SDL_GetDesktopDisplayMode(d, &desktop) != 0) continue;
        auto toMode = [](const SDL_DisplayMode& m) {
            return gfx::DisplayMode{static_cast<std::uint32_t>(m.w), static_cast<std::uint32_t>(m.h),
                                    static_cast<std::uint32_t>(m.refresh_rate), d3dFormatOfSdlPixelFormat(m.format)};
        };
        std::vector<gfx::DisplayMode> modes;
        const int count = SDL_GetNumDisplayModes(d);
        for (int i = 0; i < count; ++i) {
            SDL_DisplayMode m{};
            if (SDL_GetDisplayMode(d, i, &m) == 0) modes.push_back(toMode(m));
        }
        gfx::DisplayReport one = gfx::glDisplayReport(toMode(desktop), std::move(modes), maxSamples, deviceDescription);
        for (gfx::AdapterReport& a : one.adapters) {
            // Each partial report numbers its adapters by itself, so they are renumbered by their
            // place in the joined list: 0, 1, 2 without gaps, even after a skipped display.
            a.ordinal = static_cast<std::uint32_t>(report.adapters.size());
            report.adapters.push_back(std::move(a));
        }
    }
    if (report.adapters.empty()) return gfx::defaultDisplayReport();
    return report;
}

}  // namespace qv
