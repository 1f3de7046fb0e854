#include "base/image/bmp_reader.h"

#include <algorithm>
#include <array>
#include <bit>
#include <vector>

#include "base/bytes/byte_reader.h"

namespace qv::gfx {

namespace {

enum Compression : std::uint32_t { kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3, kJpeg = 4, kPng = 5, kAlphaBitFields = 6 };

constexpr std::uint32_t kOpaqueBlack = 0xFF000000u;

struct Header {
    std::uint32_t pixelOffset = 0, headerSize = 0, compression = kRgb, coloursUsed = 0;
    std::int32_t width = 0, height = 0;
    std::uint16_t planes = 0, bitCount = 0;
    std::uint32_t masks[4] = {};  // red, green, blue, alpha
    bool hasMasks = false, hasAlphaMask = false;
};

Result bad(FailureKind kind, const char* why) { return Result::failure(kind, std::string("BMP: ") + why); }

// One channel of a bit-field pixel scaled to 8 bits.
struct Channel {
    std::uint32_t mask = 0;
    int shift = 0;
    std::uint32_t max = 0;
    explicit Channel(std::uint32_t m) : mask(m) {
        if (!m) return;
        shift = std::countr_zero(m);
        max = m >> shift;
    }
    std::uint8_t operator()(std::uint32_t v) const {
        if (!mask) return 0;
        const std::uint64_t x = (v & mask) >> shift;
        return std::uint8_t((x * 255 + max / 2) / max);
    }
};

void put(Image& out, std::uint32_t x, std::uint32_t y, std::uint32_t argb) {
    std::uint8_t* p = &out.bgra[(std::size_t(y) * out.width + x) * 4];
    p[0] = std::uint8_t(argb);
    p[1] = std::uint8_t(argb >> 8);
    p[2] = std::uint8_t(argb >> 16);
    p[3] = std::uint8_t(argb >> 24);
}

// Run-length pixels: index runs, end-of-line, end-of-bitmap and deltas. Pixels the data never reaches
// keep index 0; data ending early ends the bitmap.
void decodeRle(ByteReader& r, bool fourBit, std::uint32_t w, std::uint32_t h, std::vector<std::uint8_t>& indices) {
    std::uint32_t x = 0, y = 0;  // y counts rows from the bottom
    auto set = [&](std::uint8_t index) {
        if (x < w && y < h) indices[std::size_t(h - 1 - y) * w + x] = index;
        ++x;
    };
    while (y < h) {
        const std::uint8_t count = r.u8(), value = r.u8();
        if (r.failed()) return;
        if (count > 0) {
            for (unsigned i = 0; i < count; ++i) set(fourBit ? std::uint8_t(i & 1 ? value & 0x0F : value >> 4) : value);
        } else if (value == 0) {
            x = 0;
            ++y;
        } else if (value == 1) {
            return;
        } else if (value == 2) {
            const std::uint8_t dx = r.u8(), dy = r.u8();
            if (r.failed()) return;
            x += dx;
            y += dy;
        } else {
            const unsigned bytes = fourBit ? (value + 1u) / 2 : value;
            if (!r.holds(bytes, 1)) return;
            const std::uint8_t* p = r.pointer();
            for (unsigned i = 0; i < value; ++i) set(fourBit ? std::uint8_t(i & 1 ? p[i / 2] & 0x0F : p[i / 2] >> 4) : p[i]);
            r.skip(bytes + (bytes & 1));  // runs are padded to a 16-bit boundary
        }
    }
}

}  // namespace

bool isBmp(const std::uint8_t* data, std::size_t size) { return size >= 2 && data[0] == 'B' && data[1] == 'M'; }

Result decodeBmp(const std::uint8_t* data, std::size_t size, Image& out) {
    out = Image{};
    ByteReader r(data, size);
    Header hd;
    r.skip(10);
    hd.pixelOffset = r.u32();
    hd.headerSize = r.u32();
    if (r.failed()) return bad(FailureKind::Truncated, "file ends inside its header");
    const bool os2Core = hd.headerSize == 12;
    if (os2Core) {
        hd.width = r.u16();
        hd.height = static_cast<std::int16_t>(r.u16());
        hd.planes = r.u16();
        hd.bitCount = r.u16();
    } else if (hd.headerSize == 16 || hd.headerSize == 40 || hd.headerSize == 52 || hd.headerSize == 56 ||
               hd.headerSize == 64 || hd.headerSize == 108 || hd.headerSize == 124) {
        ByteReader info(r.pointer(), r.remaining() < hd.headerSize - 4 ? 0 : hd.headerSize - 4);
        if (!r.skip(hd.headerSize - 4)) return bad(FailureKind::Truncated, "file ends inside its header");
        hd.width = info.i32();
        hd.height = info.i32();
        hd.planes = info.u16();
        hd.bitCount = info.u16();
        if (hd.headerSize >= 20) hd.compression = info.u32();
        if (hd.headerSize >= 36) {
            info.skip(12);  // image size, densities: not needed
            hd.coloursUsed = info.u32();
            info.skip(4);
        }
        if (hd.headerSize >= 52 && hd.headerSize != 64) {
            for (int i = 0; i < 3; ++i) hd.masks[i] = info.u32();
            hd.hasMasks = true;
            if (hd.headerSize >= 56) {
                hd.masks[3] = info.u32();
                hd.hasAlphaMask = true;
            }
        }
    } else {
        return bad(FailureKind::BadFormat, "unknown header size");
    }
    if (hd.planes != 1) return bad(FailureKind::BadFormat, "plane count is not 1");
    if (hd.compression == kJpeg || hd.compression == kPng)
        return bad(FailureKind::Unsupported, "JPEG or PNG data inside a bitmap is not read");
    if (hd.width <= 0 || hd.height == 0 || hd.height == INT32_MIN) return bad(FailureKind::BadFormat, "width or height out of range");
    const bool topDown = hd.height < 0;
    const std::uint32_t w = std::uint32_t(hd.width), h = topDown ? std::uint32_t(-hd.height) : std::uint32_t(hd.height);
    if (w > kMaxImageSide || h > kMaxImageSide) return bad(FailureKind::TooLarge, "image size out of range");

    const unsigned bits = hd.bitCount;
    const bool rle = hd.compression == kRle8 || hd.compression == kRle4;
    const bool fields = hd.compression == kBitFields || hd.compression == kAlphaBitFields;
    if (hd.compression > kAlphaBitFields) return bad(FailureKind::Unsupported, "unknown compression");
    if (rle && topDown) return bad(FailureKind::BadFormat, "run-length data cannot be stored top-down");
    if ((hd.compression == kRle8 && bits != 8) || (hd.compression == kRle4 && bits != 4) ||
        (fields && bits != 16 && bits != 32))
        return bad(FailureKind::BadFormat, "compression does not match the bit count");
    if (bits != 1 && bits != 2 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return bad(FailureKind::BadFormat, "bit count out of range");

    // Bit fields that follow a 40-byte header.
    if (fields && !hd.hasMasks) {
        for (int i = 0; i < 3; ++i) hd.masks[i] = r.u32();
        if (hd.compression == kAlphaBitFields) {
            hd.masks[3] = r.u32();
            hd.hasAlphaMask = true;
        }
        if (r.failed()) return bad(FailureKind::Truncated, "file ends inside its bit fields");
    }
    if (!fields) {
        hd.hasAlphaMask = bits == 32;
        if (bits == 16) hd.masks[0] = 0x7C00, hd.masks[1] = 0x03E0, hd.masks[2] = 0x001F, hd.masks[3] = 0;
        if (bits == 32) hd.masks[0] = 0xFF0000, hd.masks[1] = 0xFF00, hd.masks[2] = 0xFF, hd.masks[3] = 0xFF000000u;
    }

    // The palette: as many entries as the header says (all of the depth when it says 0), of which the
    // first 256 are used; entries the pixel offset leaves no room for are black.
    std::array<std::uint32_t, 256> palette;
    palette.fill(kOpaqueBlack);
    if (bits <= 8) {
        const std::size_t entryBytes = os2Core ? 3 : 4;
        const std::size_t paletteStart = r.position();
        std::uint64_t count = hd.coloursUsed ? hd.coloursUsed : (1u << bits);
        if (!r.holds(count, entryBytes)) return bad(FailureKind::BadFormat, "palette larger than the file");
        if (hd.pixelOffset >= paletteStart) count = std::min<std::uint64_t>(count, (hd.pixelOffset - paletteStart) / entryBytes);
        count = std::min<std::uint64_t>(count, 256);
        for (std::size_t i = 0; i < count; ++i) {
            const std::uint8_t* p = r.pointer() + i * entryBytes;
            palette[i] = kOpaqueBlack | std::uint32_t(p[2]) << 16 | std::uint32_t(p[1]) << 8 | p[0];
        }
    }
    if (hd.pixelOffset > size) return bad(FailureKind::Truncated, "pixel data lies past the end of the file");
    ByteReader pixels(data + hd.pixelOffset, size - hd.pixelOffset);

    // Uncompressed pixels must all be there before their memory is taken.
    const std::size_t stride = ((std::size_t(w) * bits + 31) / 32) * 4;
    const std::size_t lastRow = (std::size_t(w) * bits + 7) / 8;  // the last row may omit its padding
    if (!rle && !pixels.holds(1, stride * (h - 1) + lastRow))
        return bad(FailureKind::Truncated, "file ends inside the pixel data");

    out.width = w;
    out.height = h;
    out.bgra.assign(std::size_t(w) * h * 4, 0);

    if (rle) {
        std::vector<std::uint8_t> indices(std::size_t(w) * h, 0);
        decodeRle(pixels, hd.compression == kRle4, w, h, indices);
        for (std::uint32_t y = 0; y < h; ++y)
            for (std::uint32_t x = 0; x < w; ++x) put(out, x, y, palette[indices[std::size_t(y) * w + x]]);
        return Result::success();
    }

    const Channel red(hd.masks[0]), green(hd.masks[1]), blue(hd.masks[2]), alpha(hd.masks[3]);
    const bool useAlpha = hd.hasAlphaMask && hd.masks[3] != 0;
    bool anyAlpha = false;
    for (std::uint32_t row = 0; row < h; ++row) {
        const std::uint8_t* p = pixels.pointer() + std::size_t(row) * stride;
        const std::uint32_t y = topDown ? row : h - 1 - row;
        for (std::uint32_t x = 0; x < w; ++x) {
            std::uint32_t argb;
            if (bits <= 8) {
                const std::size_t bit = std::size_t(x) * bits;
                const unsigned index = (p[bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
                argb = palette[index];
            } else if (bits == 24) {
                const std::uint8_t* q = p + std::size_t(x) * 3;
                argb = kOpaqueBlack | std::uint32_t(q[2]) << 16 | std::uint32_t(q[1]) << 8 | q[0];
            } else {
                const std::uint8_t* q = p + std::size_t(x) * (bits / 8);
                const std::uint32_t v = bits == 16 ? std::uint32_t(q[0] | q[1] << 8) : std::uint32_t(ByteReader::le32(q));
                const std::uint8_t a = useAlpha ? alpha(v) : 255;
                anyAlpha = anyAlpha || a != 0;
                argb = std::uint32_t(a) << 24 | std::uint32_t(red(v)) << 16 | std::uint32_t(green(v)) << 8 | blue(v);
            }
            put(out, x, y, argb);
        }
    }
    // Most 32-bit bitmaps leave the fourth byte 0 and mean it as padding: all-zero alpha is opaque.
    if (useAlpha && !anyAlpha)
        for (std::size_t i = 3; i < out.bgra.size(); i += 4) out.bgra[i] = 255;
    return Result::success();
}

}  // namespace qv::gfx
