#pragma once
#include <cstdint>

namespace qv {

// A caller's hold on a texture cache entry (a picture slot, the toon image).
struct TextureHandle {
    std::int32_t loaded = 0;       // 1 after a successful load
    std::int32_t cacheIndex = -1;  // -1 when there is none
};

}  // namespace qv
