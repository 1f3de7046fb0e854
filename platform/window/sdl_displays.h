#pragma once
// What SDL's displays offer, told as the device framework's report: each display an adapter with its
// desktop mode and display modes in Direct3D's format names, the device a GlDevice is.
#include <cstdint>
#include <string>

#include "base/gfx/display_report.h"

namespace qv {

gfx::D3DFormat d3dFormatOfSdlPixelFormat(std::uint32_t sdlFormat);
// Needs SDL's video system; a machine whose displays cannot be read gets the default report.
gfx::DisplayReport describeSdlDisplays(std::uint32_t maxSamples, const std::string& deviceDescription);

}  // namespace qv
