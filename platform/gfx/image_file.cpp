#include "platform/gfx/image_file.h"

#include <stb_image.h>

#include "platform/fs/path_resolver.h"
#include "platform/gfx/dds_reader.h"

namespace qv::gfx {

namespace {

// 16-bit images are read in their own channel count and narrowed here: stb_image's channel
// conversion of 16-bit PNM data runs past its buffer, and it hands PNM samples over in the file's
// big-endian byte order unswapped.
bool decodeSixteenBit(const std::uint8_t* data, std::size_t size, Image& out, std::string* error) {
    int w = 0, h = 0, channels = 0;
    stbi_us* px = stbi_load_16_from_memory(data, int(size), &w, &h, &channels, 0);
    if (!px || channels < 1 || channels > 4) {
        if (px) stbi_image_free(px);
        if (error) *error = std::string("image does not decode: ") + stbi_failure_reason();
        return false;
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
    return true;
}

}  // namespace

bool decodeImage(const std::uint8_t* data, std::size_t size, Image& out, std::string* error) {
    out = Image{};
    if (!data || size == 0) {
        if (error) *error = "empty image file";
        return false;
    }
    if (isDds(data, size)) return decodeDds(data, size, out, error);
    if (size > std::size_t(0x7FFFFFFF)) {
        if (error) *error = "image file too large";
        return false;
    }
    int w = 0, h = 0, channels = 0;
    // Check the size before decoding so that a hostile header cannot ask for a huge buffer.
    if (!stbi_info_from_memory(data, int(size), &w, &h, &channels)) {
        if (error) *error = std::string("unknown or damaged image: ") + stbi_failure_reason();
        return false;
    }
    if (w <= 0 || h <= 0 || std::uint32_t(w) > kMaxImageSide || std::uint32_t(h) > kMaxImageSide) {
        if (error) *error = "image size out of range";
        return false;
    }
    if (stbi_is_16_bit_from_memory(data, int(size))) return decodeSixteenBit(data, size, out, error);
    stbi_uc* rgba = stbi_load_from_memory(data, int(size), &w, &h, &channels, 4);
    if (!rgba) {
        if (error) *error = std::string("image does not decode: ") + stbi_failure_reason();
        return false;
    }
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
    return true;
}

bool readImageFile(std::string_view contentPath, Image& out, std::string* error) {
    std::string bytes;
    if (!readContentFile(contentPath, bytes)) {
        out = Image{};
        if (error) *error = "cannot open " + std::string(contentPath);
        return false;
    }
    return decodeImage(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), out, error);
}

}  // namespace qv::gfx
