/*
 * Turns a DirectDraw surface held in memory into BGRA texels. readDds checks the magic and header
 * through a bounded reader, then lets the pixel format flags choose between 4x4 compressed blocks
 * and plain pixels split by bit masks. Both paths compare the bytes left with the bytes needed
 * before they follow raw pointers into the pixel data. The picture grows in a local buffer and
 * reaches the caller only on success.
 */
#include "base/image/dds_reader.h"

#include <cstring>

#include "base/bytes/byte_reader.h"

namespace qv::gfx {

namespace {

// The first letter lands in the low byte, so D, X, T, 1 gives 0x31545844, the value a
// little-endian read yields. Going through uint8_t keeps a negative char from spreading its sign
// bits.
constexpr std::uint32_t fourCc(char a, char b, char c, char d) {
    return std::uint32_t(std::uint8_t(a)) | std::uint32_t(std::uint8_t(b)) << 8 | std::uint32_t(std::uint8_t(c)) << 16 |
           std::uint32_t(std::uint8_t(d)) << 24;
}

constexpr std::uint32_t kHeaderBytes = 128;  // magic + 124-byte header
constexpr std::uint32_t kPfAlphaPixels = 0x1, kPfAlpha = 0x2, kPfFourCc = 0x4, kPfRgb = 0x40, kPfLuminance = 0x20000;

// The 16 BGRA texels of a colour block; fourColours forces the opaque four-colour mode (DXT3/5).
void colourBlock(const std::uint8_t* b, bool fourColours, std::uint8_t out[16][4]) {
    const std::uint32_t c0 = ByteReader::u16at(b), c1 = ByteReader::u16at(b + 2);
    std::uint8_t pal[4][4];
    auto expand = [](std::uint32_t c, std::uint8_t* p) {
        const std::uint32_t r = (c >> 11) & 31, g = (c >> 5) & 63, bl = c & 31;
        // Repeating the top bits at the bottom stretches to the full range: 5-bit 31 gives 248 | 7
        // = 255, and 16 gives 128 | 4 = 132.
        p[0] = std::uint8_t(bl << 3 | bl >> 2);
        p[1] = std::uint8_t(g << 2 | g >> 4);
        p[2] = std::uint8_t(r << 3 | r >> 2);
        p[3] = 255;
    };
    expand(c0, pal[0]);
    expand(c1, pal[1]);
    for (int k = 0; k < 3; ++k) {
        // With four colours the extra two sit at thirds: ends of 255 and 0 give 170 and 85.
        // Otherwise there is one midpoint, and the fourth entry is black with zero alpha.
        if (fourColours || c0 > c1) {
            pal[2][k] = std::uint8_t((2 * pal[0][k] + pal[1][k] + 1) / 3);
            pal[3][k] = std::uint8_t((pal[0][k] + 2 * pal[1][k] + 1) / 3);
        } else {
            pal[2][k] = std::uint8_t((pal[0][k] + pal[1][k]) / 2);
            pal[3][k] = 0;
        }
    }
    pal[2][3] = 255;
    pal[3][3] = (fourColours || c0 > c1) ? 255 : 0;
    // Two bits per texel, lowest first, row by row: texel 5 (second row, second column) uses bits
    // 10 and 11.
    const std::uint32_t bits = ByteReader::u32at(b + 4);
    for (int i = 0; i < 16; ++i) std::memcpy(out[i], pal[(bits >> (2 * i)) & 3], 4);
}

// Writes only the alpha byte. The even texel of each pair has the low nibble, and times 17 maps
// 0..15 exactly onto 0..255: 8 becomes 136.
void alphaBlockExplicit(const std::uint8_t* b, std::uint8_t out[16][4]) {
    for (int i = 0; i < 16; ++i) {
        const std::uint32_t a = (b[i / 2] >> (4 * (i & 1))) & 0xF;
        out[i][3] = std::uint8_t(a * 17);
    }
}

// The order of the two end values picks the mode. 200 then 100 puts six steps between them, 186
// down to 114; 100 then 200 puts four, 120 up to 180, and keeps entries 6 and 7 for exactly 0 and
// 255.
void alphaBlockInterpolated(const std::uint8_t* b, std::uint8_t out[16][4]) {
    std::uint32_t a[8];
    a[0] = b[0];
    a[1] = b[1];
    if (a[0] > a[1]) {
        for (int i = 1; i < 7; ++i) a[i + 1] = ((7 - i) * a[0] + i * a[1] + 3) / 7;
    } else {
        for (int i = 1; i < 5; ++i) a[i + 1] = ((5 - i) * a[0] + i * a[1] + 2) / 5;
        a[6] = 0;
        a[7] = 255;
    }
    // A 3-bit index can straddle bytes (texel 2 uses bits 6 to 8), so all 48 bits are gathered
    // first.
    std::uint64_t bits = 0;
    for (int i = 0; i < 6; ++i) bits |= std::uint64_t(b[2 + i]) << (8 * i);
    for (int i = 0; i < 16; ++i) out[i][3] = std::uint8_t(a[(bits >> (3 * i)) & 7]);
}

int maskShift(std::uint32_t mask) {
    int s = 0;
    while (mask && !(mask & 1)) {
        mask >>= 1;
        ++s;
    }
    return s;
}

// A channel under a bit mask, widened to 8 bits.
std::uint8_t channel(std::uint32_t pixel, std::uint32_t mask, int shift, std::uint8_t absent) {
    // Returning here also keeps max, the divisor below, from being zero.
    if (!mask) return absent;
    const std::uint32_t max = mask >> shift;
    const std::uint32_t v = (pixel & mask) >> shift;
    // Half of max rounds to nearest: mask 0xF800 with v = 16 gives (4080 + 15) / 31 = 132.
    return std::uint8_t((v * 255 + max / 2) / max);
}

}  // namespace

bool isDds(const std::uint8_t* data, std::size_t size) {
    return data && size >= 4 && std::memcmp(data, "DDS ", 4) == 0;
}

Result readDds(const std::uint8_t* data, std::size_t size, Image& out) {
    out = Image{};
    if (!isDds(data, size)) return Result::failure(FailureKind::BadFormat, "not a DDS file");
    ByteReader in(data, size);
    in.skip(4);  // "DDS "
    ByteReader h = in.sub(kHeaderBytes - 4);
    if (h.failed()) return Result::failure(FailureKind::Truncated, "DDS header is cut short");
    if (h.u32() != 124) return Result::failure(FailureKind::BadFormat, "DDS header has the wrong size");
    h.skip(4);  // flags
    const std::uint32_t height = h.u32(), width = h.u32();
    if (width == 0 || height == 0 || width > kMaxImageSide || height > kMaxImageSide)
        return Result::failure(FailureKind::TooLarge, "DDS image size out of range");
    // Cube maps and volumes store their first face or slice first: that is the picture read.
    h.skip(72 - 16 + 4);  // pitch, depth, mip count, reserved words; the pixel format's own size
    // The reader stands at header byte 76 here: 16 bytes read above plus 60 skipped. The order of
    // these reads is the order of the fields.
    const std::uint32_t pfFlags = h.u32(), code = h.u32(), bitCount = h.u32();
    const std::uint32_t rMask = h.u32(), gMask = h.u32(), bMask = h.u32(), aMask = h.u32();
    const std::uint8_t* p = in.pointer();
    const std::size_t remaining = in.remaining();
    std::vector<std::uint8_t> px(std::size_t(width) * height * 4);

    if (pfFlags & kPfFourCc) {
        int kind;
        if (code == fourCc('D', 'X', 'T', '1'))
            kind = 1;
        else if (code == fourCc('D', 'X', 'T', '2') || code == fourCc('D', 'X', 'T', '3'))
            kind = 3;
        else if (code == fourCc('D', 'X', 'T', '4') || code == fourCc('D', 'X', 'T', '5'))
            kind = 5;
        else
            return Result::failure(FailureKind::Unsupported, "DDS compression not supported");
        // Edge blocks are stored whole, so a width of 5 takes 2 blocks.
        const std::uint32_t bw = (width + 3) / 4, bh = (height + 3) / 4;
        const std::size_t blockBytes = kind == 1 ? 8 : 16;
        if (remaining < std::size_t(bw) * bh * blockBytes)
            return Result::failure(FailureKind::Truncated, "DDS data is cut short");
        std::uint8_t texels[16][4];
        for (std::uint32_t by = 0; by < bh; ++by)
            for (std::uint32_t bx = 0; bx < bw; ++bx) {
                const std::uint8_t* b = p + (std::size_t(by) * bw + bx) * blockBytes;
                if (kind == 1) {
                    colourBlock(b, false, texels);
                } else {
                    // Colour must come first: colourBlock sets alpha to 255, and the alpha routine
                    // then replaces it from the block's first 8 bytes.
                    colourBlock(b + 8, true, texels);
                    if (kind == 3)
                        alphaBlockExplicit(b, texels);
                    else
                        alphaBlockInterpolated(b, texels);
                }
                for (int i = 0; i < 16; ++i) {
                    const std::uint32_t x = bx * 4 + std::uint32_t(i % 4), y = by * 4 + std::uint32_t(i / 4);
                    // Drops texels of edge blocks outside the picture; they would otherwise spill
                    // into the next row or past the end of px.
                    if (x < width && y < height) std::memcpy(&px[(std::size_t(y) * width + x) * 4], texels[i], 4);
                }
            }
    } else if (pfFlags & (kPfRgb | kPfLuminance | kPfAlpha)) {
        if (bitCount != 8 && bitCount != 16 && bitCount != 24 && bitCount != 32)
            return Result::failure(FailureKind::Unsupported, "DDS pixel size not supported");
        const std::size_t bytesPer = bitCount / 8, pitch = bytesPer * width;
        if (remaining < pitch * height) return Result::failure(FailureKind::Truncated, "DDS data is cut short");
        const bool hasAlpha = (pfFlags & (kPfAlphaPixels | kPfAlpha)) != 0;
        const int rs = maskShift(rMask), gs = maskShift(gMask), bs = maskShift(bMask), as = maskShift(aMask);
        for (std::uint32_t y = 0; y < height; ++y)
            for (std::uint32_t x = 0; x < width; ++x) {
                const std::uint8_t* s = p + y * pitch + x * bytesPer;
                std::uint32_t v = 0;
                // Pixels are little-endian at every size: bytes 10 20 30 (hex) make 0x302010.
                for (std::size_t k = 0; k < bytesPer; ++k) v |= std::uint32_t(s[k]) << (8 * k);
                std::uint8_t* d = &px[(std::size_t(y) * width + x) * 4];
                // Luminance is tested before RGB and takes its grey from the red mask.
                if (pfFlags & kPfLuminance) {
                    d[0] = d[1] = d[2] = channel(v, rMask, rs, 0);
                } else if (pfFlags & kPfRgb) {
                    d[0] = channel(v, bMask, bs, 0);
                    d[1] = channel(v, gMask, gs, 0);
                    d[2] = channel(v, rMask, rs, 0);
                } else {
                    d[0] = d[1] = d[2] = 0;
                }
                // An alpha flag with an empty alpha mask still gives an opaque pixel.
                d[3] = hasAlpha ? channel(v, aMask, as, 255) : 255;
            }
    } else {
        return Result::failure(FailureKind::Unsupported, "DDS pixel format not supported");
    }
    out.width = width;
    out.height = height;
    out.bgra = std::move(px);
    return Result::success();
}

}  // namespace qv::gfx
