#pragma once
// The picture of the video that plays in the media player, as the renderer draws it.
#include <cstdint>
#include <vector>

namespace qv {

struct VideoImage {
    int width = 0, height = 0;
    std::vector<std::uint8_t> bgra;  // rows top to bottom
    std::uint64_t serial = 0;        // grows with every new frame
};

}  // namespace qv
