#include "tools/demo/toon_ramp.h"

#include <filesystem>

#include "platform/fs/safe_write.h"
#include "platform/gfx/jpeg_file.h"
#include "tools/demo/content_file.h"

namespace qv::tools {

namespace {

// The stage-1 lookup puts normals facing the light at the top row and those turned away at the
// bottom; a normal at right angles to the light lands halfway down.
constexpr std::uint8_t kBandLevels[4] = {255, 205, 150, 100};

}  // namespace

std::vector<std::uint8_t> toonRampPicture(int size) {
    if (size < 4) size = 4;
    std::vector<std::uint8_t> rgba(std::size_t(size) * size * 4);
    for (int y = 0; y < size; ++y) {
        const std::uint8_t level = kBandLevels[y * 4 / size];
        for (int x = 0; x < size; ++x) {
            std::uint8_t* p = &rgba[(std::size_t(y) * size + x) * 4];
            p[0] = p[1] = p[2] = level;
            p[3] = 255;
        }
    }
    return rgba;
}

Result writeToonRamp(const std::string& dataFolder) {
    const std::filesystem::path path = std::filesystem::path(dataFolder) / "System" / "Toon.JPG";
    std::string jpeg;
    if (!gfx::encodeJpeg(kToonRampSize, kToonRampSize, toonRampPicture(kToonRampSize), 95, jpeg))
        return Result::failure(FailureKind::Unsupported, path.string() + ": the ramp could not be encoded");
    return writeContentFile(path, jpeg);
}

}  // namespace qv::tools
