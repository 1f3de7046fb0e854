#include "base/image/tga_reader.h"

#include <algorithm>
#include <vector>

#include "base/bytes/byte_reader.h"

namespace qv::gfx {

namespace {

struct Header {
    std::uint8_t idLength, mapType, imageType;
    std::uint16_t mapFirst, mapLength;
    std::uint8_t mapEntryBits;
    std::uint16_t width, height;
    std::uint8_t pixelBits, descriptor;
};

Header readHeader(ByteReader& r) {
    Header h;
    h.idLength = r.u8();
    h.mapType = r.u8();
    h.imageType = r.u8();
    h.mapFirst = r.u16();
    h.mapLength = r.u16();
    h.mapEntryBits = r.u8();
    r.skip(4);  // x and y origin: a screen position, not needed
    h.width = r.u16();
    h.height = r.u16();
    h.pixelBits = r.u8();
    h.descriptor = r.u8();
    return h;
}

bool colourMapped(const Header& h) { return (h.imageType & 7) == 1; }
bool grey(const Header& h) { return (h.imageType & 7) == 3; }

bool validHeader(const Header& h) {
    const unsigned base = h.imageType & ~8u;
    if (h.mapType > 1 || (base != 1 && base != 2 && base != 3) || (h.imageType & 0xF0)) return false;
    if (colourMapped(h)) {
        if (h.mapType != 1 || (h.pixelBits != 8 && h.pixelBits != 16)) return false;
        if (h.mapEntryBits != 15 && h.mapEntryBits != 16 && h.mapEntryBits != 24 && h.mapEntryBits != 32) return false;
    } else if (grey(h)) {
        if (h.pixelBits != 8 && h.pixelBits != 16) return false;
    } else if (h.pixelBits != 15 && h.pixelBits != 16 && h.pixelBits != 24 && h.pixelBits != 32) {
        return false;
    }
    if (h.mapType == 1 && h.mapEntryBits != 15 && h.mapEntryBits != 16 && h.mapEntryBits != 24 &&
        h.mapEntryBits != 32)
        return false;
    return h.width > 0 && h.height > 0 && (h.descriptor & 0xC0) == 0;
}

// One stored colour (little-endian B G R [A], or 5-5-5 with an attribute bit) as A8R8G8B8.
std::uint32_t colour(const std::uint8_t* p, unsigned bits, bool attributeIsAlpha) {
    switch (bits) {
        case 15:
        case 16: {
            const unsigned v = p[0] | p[1] << 8;
            auto five = [](unsigned c) { return (c << 3) | (c >> 2); };
            const std::uint32_t a = bits == 16 && attributeIsAlpha ? ((v & 0x8000) ? 255u : 0u) : 255u;
            return a << 24 | five((v >> 10) & 31) << 16 | five((v >> 5) & 31) << 8 | five(v & 31);
        }
        case 24: return 0xFF000000u | std::uint32_t(p[2]) << 16 | std::uint32_t(p[1]) << 8 | p[0];
        default: return std::uint32_t(p[3]) << 24 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[1]) << 8 | p[0];
    }
}

Result bad(FailureKind kind, const char* why) { return Result::failure(kind, std::string("TGA: ") + why); }

}  // namespace

bool looksLikeTga(const std::uint8_t* data, std::size_t size) {
    if (size < 18) return false;
    ByteReader r(data, size);
    return validHeader(readHeader(r));
}

Result decodeTga(const std::uint8_t* data, std::size_t size, Image& out) {
    out = Image{};
    ByteReader r(data, size);
    const Header h = readHeader(r);
    if (r.failed()) return bad(FailureKind::Truncated, "file ends inside its header");
    if (!validHeader(h)) return bad(FailureKind::BadFormat, "not a TGA header this reader takes");
    if (h.width > kMaxImageSide || h.height > kMaxImageSide) return bad(FailureKind::TooLarge, "image size out of range");
    if (!r.skip(h.idLength)) return bad(FailureKind::Truncated, "file ends inside its image ID");

    const bool attributeIsAlpha = (h.descriptor & 0x0F) == 1;
    std::vector<std::uint32_t> map;
    if (h.mapType == 1) {
        const unsigned entryBytes = (h.mapEntryBits + 7) / 8;
        if (!r.holds(h.mapLength, entryBytes)) return bad(FailureKind::Truncated, "file ends inside its colour map");
        if (colourMapped(h)) {
            map.resize(h.mapLength);
            for (unsigned i = 0; i < h.mapLength; ++i)
                map[i] = colour(r.pointer() + std::size_t(i) * entryBytes, h.mapEntryBits, attributeIsAlpha);
        }
        r.skip(std::size_t(h.mapLength) * entryBytes);  // a map in a true-colour file is not used
    }

    const unsigned pixelBytes = (h.pixelBits + 7) / 8;
    auto decodePixel = [&](const std::uint8_t* p) -> std::uint32_t {
        if (colourMapped(h)) {
            const unsigned index = pixelBytes == 1 ? p[0] : unsigned(p[0] | p[1] << 8);
            // Indices outside the map are black.
            return index >= h.mapFirst && index - h.mapFirst < map.size() ? map[index - h.mapFirst] : 0xFF000000u;
        }
        if (grey(h)) {
            const std::uint32_t a = pixelBytes == 2 ? p[1] : 255u;
            return a << 24 | std::uint32_t(p[0]) * 0x010101u;
        }
        return colour(p, h.pixelBits, attributeIsAlpha);
    };

    const std::size_t count = std::size_t(h.width) * h.height;
    // The file must be able to hold the pixels before their memory is taken: raw, every pixel; run-length,
    // at least a packet (a count and one pixel) per 128.
    if (!(h.imageType & 8) && !r.holds(count, pixelBytes))
        return bad(FailureKind::Truncated, "file ends inside the pixel data");
    if ((h.imageType & 8) && r.remaining() / (1 + pixelBytes) < (count + 127) / 128)
        return bad(FailureKind::Truncated, "file ends inside the pixel data");
    std::vector<std::uint32_t> pixels;
    pixels.reserve(count);
    if (h.imageType & 8) {
        // Packets run on across scan lines; a file cut inside them is refused.
        while (pixels.size() < count) {
            const std::uint8_t packet = r.u8();
            const std::size_t n = std::min<std::size_t>((packet & 0x7F) + 1u, count - pixels.size());
            if (packet & 0x80) {
                if (!r.holds(1, pixelBytes)) return bad(FailureKind::Truncated, "file ends inside the pixel data");
                const std::uint32_t c = decodePixel(r.pointer());
                r.skip(pixelBytes);
                pixels.insert(pixels.end(), n, c);
            } else {
                if (!r.holds((packet & 0x7F) + 1u, pixelBytes))
                    return bad(FailureKind::Truncated, "file ends inside the pixel data");
                for (std::size_t i = 0; i < n; ++i) pixels.push_back(decodePixel(r.pointer() + i * pixelBytes));
                r.skip(((packet & 0x7F) + 1u) * pixelBytes);
            }
        }
    } else {
        if (!r.holds(count, pixelBytes)) return bad(FailureKind::Truncated, "file ends inside the pixel data");
        for (std::size_t i = 0; i < count; ++i) pixels.push_back(decodePixel(r.pointer() + i * pixelBytes));
    }

    const bool rightToLeft = h.descriptor & 0x10, topToBottom = h.descriptor & 0x20;
    out.width = h.width;
    out.height = h.height;
    out.bgra.resize(count * 4);
    for (std::uint32_t row = 0; row < h.height; ++row) {
        const std::uint32_t y = topToBottom ? row : h.height - 1 - row;
        for (std::uint32_t col = 0; col < h.width; ++col) {
            const std::uint32_t x = rightToLeft ? h.width - 1 - col : col;
            const std::uint32_t c = pixels[std::size_t(row) * h.width + col];
            std::uint8_t* o = &out.bgra[(std::size_t(y) * h.width + x) * 4];
            o[0] = std::uint8_t(c);
            o[1] = std::uint8_t(c >> 8);
            o[2] = std::uint8_t(c >> 16);
            o[3] = std::uint8_t(c >> 24);
        }
    }
    return Result::success();
}

}  // namespace qv::gfx
