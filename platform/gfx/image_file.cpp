#include "base/image/image_file.h"

#include <stb_image.h>

#include <cstring>

#include "base/fs/path_resolver.h"
#include "base/image/dds_reader.h"
#include "base/image/bmp_reader.h"
#include "base/image/jpeg_decoder.h"
#include "base/image/png_decoder.h"
#include "base/image/tga_reader.h"

namespace qv::gfx {

namespace {

bool startsWith(const std::uint8_t* data, std::size_t size, std::string_view magic) {
    return size >= magic.size() && std::memcmp(data, magic.data(), magic.size()) == 0;
}

bool isPnm(const std::uint8_t* data, std::size_t size) {
    return size >= 3 && data[0] == 'P' && (data[1] == '5' || data[1] == '6') &&
           (data[2] == ' ' || data[2] == '\t' || data[2] == '\n' || data[2] == '\r');
}

// stb's PNM header reader multiplies without bound: the header is read here first, each number decimal
// and within its range (sides up to the largest, samples of 1 to 16 bits).
bool validPnmHeader(const std::uint8_t* data, std::size_t size) {
    std::size_t i = 2;
    auto number = [&](std::uint32_t max) -> bool {
        for (;;) {
            while (i < size && (data[i] == ' ' || data[i] == '\t' || data[i] == '\n' || data[i] == '\r' ||
                                data[i] == '\v' || data[i] == '\f'))
                ++i;
            if (i < size && data[i] == '#') {
                while (i < size && data[i] != '\n' && data[i] != '\r') ++i;
                continue;
            }
            break;
        }
        std::uint32_t value = 0;
        const std::size_t start = i;
        while (i < size && data[i] >= '0' && data[i] <= '9') {
            value = value * 10 + (data[i] - '0');
            if (value > max) return false;
            ++i;
        }
        return i > start && value > 0;
    };
    return number(kMaxImageSide) && number(kMaxImageSide) && number(65535);
}

// The formats left to stb_image, each known by its signature (and a PNM by its whole header) before
// stb sees a byte of it.
bool isStbFormat(const std::uint8_t* data, std::size_t size) {
    return isPnm(data, size) || startsWith(data, size, "GIF87a") || startsWith(data, size, "GIF89a") ||
           startsWith(data, size, "#?RADIANCE\n") || startsWith(data, size, "#?RGBE\n") ||
           startsWith(data, size, "8BPS\x00\x01");
}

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

Result dispatch(const std::uint8_t* data, std::size_t size, Image& out, std::string* warning) {
    if (isPng(data, size)) return decodePng(data, size, out);
    if (isJpeg(data, size)) return decodeJpeg(data, size, out, warning);
    if (isBmp(data, size)) return decodeBmp(data, size, out);
    if (isDds(data, size)) {
        std::string error;
        if (decodeDds(data, size, out, &error)) return Result::success();
        return Result::failure(FailureKind::BadFormat, "DDS: " + error);
    }
    if (isPnm(data, size) && !validPnmHeader(data, size))
        return Result::failure(FailureKind::BadFormat, "PNM: header damaged or size out of range");
    if (isStbFormat(data, size)) return decodeWithStb(data, size, out);
    // TGA has no signature, so it comes last: a header of defined values only.
    if (looksLikeTga(data, size)) return decodeTga(data, size, out);
    return Result::failure(FailureKind::BadFormat, "not an image type this runtime reads");
}

}  // namespace

Result decodeImage(const std::uint8_t* data, std::size_t size, Image& out, std::string* warning) {
    out = Image{};
    if (warning) warning->clear();
    if (!data || size == 0) return Result::failure(FailureKind::BadFormat, "empty image file");
    Result r = dispatch(data, size, out, warning);
    if (!r) out = Image{};
    return r;
}

Result readImageFile(std::string_view contentPath, Image& out, std::string* warning) {
    out = Image{};
    std::string bytes;
    if (!readContentFile(contentPath, bytes)) {
        Result why = checkContentFile(contentPath);
        return why ? Result::failure(FailureKind::Unreadable, "cannot read " + std::string(contentPath)) : why;
    }
    return decodeImage(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), out, warning);
}

}  // namespace qv::gfx
