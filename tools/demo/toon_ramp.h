#pragma once
// The toon ramp that every bundled data folder ships as System/Toon.JPG: grey bands from the side
// facing the light (top rows) to the side turned away (bottom rows), the same across every column.
#include <cstdint>
#include <string>
#include <vector>

#include "base/result.h"

namespace qv::tools {

// The ramp's side in pixels; the bands lie on whole JPEG blocks, so they survive compression.
constexpr int kToonRampSize = 32;

// size x size RGBA rows, top first: four bands of size / 4 rows each, from white to a dark grey.
std::vector<std::uint8_t> toonRampPicture(int size = kToonRampSize);

// Writes the ramp as a JPEG to dataFolder/System/Toon.JPG; the path leads the reason when it fails.
Result writeToonRamp(const std::string& dataFolder);

}  // namespace qv::tools
