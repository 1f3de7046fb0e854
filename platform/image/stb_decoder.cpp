#include "platform/image/stb_decoder.h"

#include <stb_image.h>

#include <string>

namespace qv::gfx {

namespace {

Result stbFailure(const char* what) {
    return Result::failure(FailureKind::BadFormat, std::string(what) + ": " + stbi_failure_reason());
}

// 16-bit images are read in their own channel count and narrowed here: stb_image's channel
// conversion of 16-bit PNM data runs past its buffer, and it hands PNM samples over in the file's
// big-endian byte order unswapped.
Result decodeSixteenBit(const std::uint8_t* data, std::size_t size, Image& out) {
    int w = 0, h = 0, channels = 0;
    stbi_us* px = stbi_load_16_from_memory(data, int(size), &w, &h, &channels, 0);
    if (!px || channels < 1 || channels > 4) {
        if (px) stbi_image_free(px);
        return stbFailure("image does not decode");
    }
    out.width = std::uint32_t(w);
    out.height = std::uint32_t(h);
    out.bgra.resize(std::size_t(w) * h * 4);
    const bool rawPnm = size >= 2 && data[0] == 'P' && (data[1] == '5' || data[1] == '6');
    auto high = [rawPnm](stbi_us v) { return std::uint8_t(rawPnm ? (v & 0xFF) : (v >> 8)); };
    const std::size_t count = std::size_t(w) * h;
    for (std::size_t i = 0; i < count; ++i) {
        const stbi_us* p = px + i * std::size_t(channels);
        const std::uint8_t r = high(p[0]);
        const std::uint8_t g = channels >= 3 ? high(p[1]) : r;
        const std::uint8_t b = channels >= 3 ? high(p[2]) : r;
        const std::uint8_t a = channels == 2 ? high(p[1]) : channels == 4 ? high(p[3]) : 255;
        std::uint8_t* o = &out.bgra[i * 4];
        o[0] = b;
        o[1] = g;
        o[2] = r;
        o[3] = a;
    }
    stbi_image_free(px);
    return Result::success();
}

}  // namespace

Result decodeWithStb(const std::uint8_t* data, std::size_t size, Image& out) {
    if (size > std::size_t(0x7FFFFFFF)) return Result::failure(FailureKind::TooLarge, "image file too large");
    int w = 0, h = 0, channels = 0;
    // The size is checked before decoding so that a hostile header cannot ask for a huge buffer.
    if (!stbi_info_from_memory(data, int(size), &w, &h, &channels)) return stbFailure("unknown or damaged image");
    if (w <= 0 || h <= 0 || std::uint32_t(w) > kMaxImageSide || std::uint32_t(h) > kMaxImageSide)
        return Result::failure(FailureKind::TooLarge, "image size out of range");
    if (stbi_is_16_bit_from_memory(data, int(size))) return decodeSixteenBit(data, size, out);
    stbi_uc* rgba = stbi_load_from_memory(data, int(size), &w, &h, &channels, 4);
    if (!rgba) return stbFailure("image does not decode");
    out.width = std::uint32_t(w);
    out.height = std::uint32_t(h);
    out.bgra.resize(std::size_t(w) * h * 4);
    for (std::size_t i = 0; i < out.bgra.size(); i += 4) {
        out.bgra[i] = rgba[i + 2];
        out.bgra[i + 1] = rgba[i + 1];
        out.bgra[i + 2] = rgba[i];
        out.bgra[i + 3] = rgba[i + 3];
    }
    stbi_image_free(rgba);
    return Result::success();
}

}  // namespace qv::gfx
