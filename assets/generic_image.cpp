#include "assets/generic_image.h"

namespace qv {

// The device layer's texture-from-file joins here when it lands.
gfx::Texture* loadGenericImageTexture(gfx::Device&, const std::string&, int& width, int& height) {
    width = height = 0;
    return nullptr;
}

}  // namespace qv
