#pragma once
// Texture creation as the D3DX utility library offered it: from files (decoded to A8R8G8B8, colour
// key, point-filtered resize and mip chain, the file's own size reported), from files in memory,
// from pixels, and empty textures. The matrix helpers are in d3dx_math.h.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/math/d3dx_math.h"
#include "base/gfx/device.h"
#include "base/image/image.h"
#include "base/image/image_codecs.h"

namespace qv::gfx {

// A size of kDefaultSize takes the image's own size rounded up to a power of two; kDefaultNonPow2 keeps it.
constexpr std::uint32_t kDefaultSize = 0;
constexpr std::uint32_t kDefaultNonPow2 = 0xFFFFFFFEu;

struct TextureLoadOptions {
    std::uint32_t width = kDefaultSize, height = kDefaultSize;
    std::uint32_t mipLevels = 0;    // 0 = the full chain
    Format format = Format::A8R8G8B8;
    Color colorKey = 0;             // this exact ARGB colour becomes 0x00000000; 0 = no key
};

struct ImageInfo {
    std::uint32_t width = 0, height = 0;  // the file's own size
};

// The options the engine's image loader uses: full chain, point filters, opaque black keyed out.
inline TextureLoadOptions colorKeyedOptions() {
    TextureLoadOptions o;
    o.colorKey = 0xFF000000u;
    return o;
}

// Null when the file cannot be read or decoded, or the device refuses the texture (*failure says why);
// a file decoded only in part (a JPEG cut short) gives its texture, and *failure's message says so.
// The formats that need a library are decoded by `codecs` (null: they fail as Unsupported).
Texture* CreateTextureFromFileEx(Device& device, const ImageCodecs* codecs, std::string_view contentPath,
                                 const TextureLoadOptions& options, ImageInfo* info = nullptr,
                                 Result* failure = nullptr);
Texture* CreateTextureFromFile(Device& device, const ImageCodecs* codecs, std::string_view contentPath);
Texture* CreateTextureFromFileInMemoryEx(Device& device, const ImageCodecs* codecs, const std::uint8_t* data,
                                         std::size_t size, const TextureLoadOptions& options,
                                         ImageInfo* info = nullptr, Result* failure = nullptr);
Texture* CreateTextureFromImage(Device& device, const Image& image, const TextureLoadOptions& options);
// An empty texture (levels 0 = the full chain); sizes of 0 become 1.
Texture* CreateTexture(Device& device, std::uint32_t width, std::uint32_t height, std::uint32_t levels, Format format);

// Fills every level of an A8R8G8B8 / X8R8G8B8 texture from the image by point sampling.
bool FillTexture(Texture& texture, const Image& image);

// Smallest power of two not below n (n up to 2^31).
std::uint32_t roundUpToPowerOfTwo(std::uint32_t n);

}  // namespace qv::gfx
