#include "assets/generic_image.h"

#include "base/gfx/d3dx.h"

namespace qv {

gfx::Texture* loadGenericImageTexture(gfx::Device& device, const gfx::ImageCodecs* codecs,
                                      const std::string& sjisFileName, int& width, int& height, Result* failure) {
    width = height = 0;
    // Size rounded up to powers of two, the full mip chain, point filters, opaque black keyed out.
    gfx::ImageInfo info;
    gfx::Texture* texture =
        gfx::CreateTextureFromFileEx(device, codecs, sjisFileName, gfx::colorKeyedOptions(), &info, failure);
    if (texture) {
        width = static_cast<int>(info.width);
        height = static_cast<int>(info.height);
    }
    return texture;
}

}  // namespace qv
