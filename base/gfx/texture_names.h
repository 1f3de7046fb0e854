#pragma once
// The name a texture has in the graphics library that made it, for a UI that shows it as it is.
#include <cstdint>

namespace qv::gfx {

class Texture;

class TextureNames {
public:
    virtual ~TextureNames() = default;
    // 0 for a texture the library did not make.
    virtual std::uint32_t nameOf(const Texture* texture) = 0;
};

}  // namespace qv::gfx
