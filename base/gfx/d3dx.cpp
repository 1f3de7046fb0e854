/*
 * Turns decoded images into device textures. The file and memory loaders decode first and then
 * share textureOrFailure, which has CreateTextureFromImage apply the colour key, choose the size
 * and make the texture, while FillTexture writes the levels. A texture that cannot be filled is
 * released here and null is returned.
 */
#include "base/gfx/d3dx.h"

#include <cstring>

#include "base/image/image_room.h"

namespace qv::gfx {

std::uint32_t roundUpToPowerOfTwo(std::uint32_t n) {
    // 300 gives 512, 256 stays 256 and 0 gives 1. Above 0x80000000 the result stops at 0x80000000,
    // because one more shift would make p zero and the loop would never end.
    std::uint32_t p = 1;
    while (p < n && p < 0x80000000u) p <<= 1;
    return p;
}

bool FillTexture(Texture& texture, const Image& image) {
    if (image.width == 0 || image.height == 0 || image.bgra.size() < std::size_t(image.width) * image.height * 4)
        return false;
    // Each level is sampled from the full image, not from the level before it. A false return part
    // way leaves the earlier levels already written.
    for (std::uint32_t level = 0; level < texture.GetLevelCount(); ++level) {
        SurfaceDesc d;
        LockedRect r;
        if (!texture.GetLevelDesc(level, d) || (d.format != Format::A8R8G8B8 && d.format != Format::X8R8G8B8))
            return false;
        if (!texture.LockRect(level, r)) return false;
        // Point filter: each texel takes the source pixel its top-left corner falls in.
        for (std::uint32_t y = 0; y < d.height; ++y) {
            const std::uint32_t sy = std::uint32_t(std::uint64_t(y) * image.height / d.height);
            // Rows are stepped by the pitch the lock gave, which need not equal width times 4.
            auto* row = static_cast<std::uint8_t*>(r.bits) + std::size_t(y) * std::size_t(r.pitch);
            const std::uint8_t* src = &image.bgra[std::size_t(sy) * image.width * 4];
            for (std::uint32_t x = 0; x < d.width; ++x) {
                // A source 3 pixels wide on a level 4 wide gives columns 0, 0, 1, 2. As x is below
                // d.width, sx stays below image.width, and the 64-bit product keeps large sides
                // from overflowing.
                const std::uint32_t sx = std::uint32_t(std::uint64_t(x) * image.width / d.width);
                std::memcpy(row + std::size_t(x) * 4, src + std::size_t(sx) * 4, 4);
            }
        }
        texture.UnlockRect(level);
    }
    return true;
}

Texture* CreateTexture(Device& device, std::uint32_t width, std::uint32_t height, std::uint32_t levels, Format format) {
    return device.CreateTexture(width ? width : 1, height ? height : 1, levels, format, false);
}

Texture* CreateTextureFromImage(Device& device, const Image& source, const TextureLoadOptions& options) {
    if (source.width == 0 || source.height == 0) return nullptr;
    const Image* image = &source;
    Image keyed;
    if (options.colorKey != 0) {
        keyed = source;
        // The key is split lowest byte first to match the B, G, R, A order: 0xFF00FF00 becomes 00
        // FF 00 FF, opaque green. Alpha must match too, and a matching pixel becomes all zeros.
        const std::uint8_t key[4] = {std::uint8_t(options.colorKey), std::uint8_t(options.colorKey >> 8),
                                     std::uint8_t(options.colorKey >> 16), std::uint8_t(options.colorKey >> 24)};
        for (std::size_t i = 0; i + 4 <= keyed.bgra.size(); i += 4)
            if (std::memcmp(&keyed.bgra[i], key, 4) == 0) std::memset(&keyed.bgra[i], 0, 4);
        image = &keyed;
    }
    auto side = [](std::uint32_t requested, std::uint32_t own) {
        // A side of 300 becomes 512 here and stays 300 with kDefaultNonPow2; another request is
        // used as given, and FillTexture scales the picture to it.
        if (requested == kDefaultSize) return roundUpToPowerOfTwo(own);
        if (requested == kDefaultNonPow2) return own;
        return requested;
    };
    const std::uint32_t w = side(options.width, image->width), h = side(options.height, image->height);
    // FillTexture writes only these two formats, so a request for another one becomes A8R8G8B8.
    const Format format = options.format == Format::X8R8G8B8 ? Format::X8R8G8B8 : Format::A8R8G8B8;
    Texture* t = device.CreateTexture(w, h, options.mipLevels, format, false);
    if (!t) return nullptr;
    if (!FillTexture(*t, *image)) {
        t->Release();
        return nullptr;
    }
    return t;
}

namespace {

Texture* textureOrFailure(Device& device, const Image& image, Result decoded, const TextureLoadOptions& options,
                          ImageInfo* info, Result* failure) {
    Texture* t = decoded ? CreateTextureFromImage(device, image, options) : nullptr;
    // info gets the size of the decoded picture, not of the texture: 300 even where the side was
    // rounded up to 512.
    if (t && info) *info = ImageInfo{image.width, image.height};
    // A success passes on what a partial decode said.
    if (failure)
        *failure = decoded && !t ? Result::failure(FailureKind::TooLarge, "the device refuses a texture of this size")
                                 : std::move(decoded);
    return t;
}

}  // namespace

Texture* CreateTextureFromFileInMemoryEx(Device& device, const ImageCodecs* codecs, const std::uint8_t* data,
                                         std::size_t size, const TextureLoadOptions& options, ImageInfo* info,
                                         Result* failure) {
    Image image;
    std::string warning;
    Result decoded = decodeImage(codecs, data, size, image, &warning);
    if (decoded) decoded.message = warning;
    return textureOrFailure(device, image, std::move(decoded), options, info, failure);
}

Texture* CreateTextureFromFileEx(Device& device, const ImageCodecs* codecs, std::string_view contentPath,
                                 const TextureLoadOptions& options, ImageInfo* info, Result* failure) {
    Image image;
    std::string warning;
    Result decoded = readImageFile(codecs, contentPath, image, &warning);
    if (decoded) decoded.message = warning;
    return textureOrFailure(device, image, std::move(decoded), options, info, failure);
}

Texture* CreateTextureFromFile(Device& device, const ImageCodecs* codecs, std::string_view contentPath) {
    return CreateTextureFromFileEx(device, codecs, contentPath, TextureLoadOptions{});
}

}  // namespace qv::gfx
