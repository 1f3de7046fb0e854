/*
 * Turns a TGA file in memory into B G R A rows running top to bottom. The quick test and the
 * decoder share readHeader and validHeader, so a header the test refuses is refused by the decoder
 * too. Decoding runs four steps joined by &&: the first failure ends the chain, and each step
 * leaves the reader where the next one starts. Stored pixels of whatever kind become A8R8G8B8
 * words in file order first, and the last step alone deals with the picture's origin.
 */
#include "base/image/tga_reader.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "base/bytes/byte_reader.h"
#include "base/bytes/checked_parse.h"

namespace qv::gfx {

namespace {

// The 18 header bytes in file order, less the four of the origin. The fields have no defaults, so
// a Header is filled by readHeader or zeroed with {}.
struct Header {
    std::uint8_t idLength, mapType, imageType;
    std::uint16_t mapFirst, mapLength;
    std::uint8_t mapEntryBits;
    std::uint16_t width, height;
    std::uint8_t pixelBits, descriptor;
};

// Each read moves the reader on, so the order of these lines is the file layout. A short file is
// not reported here: the caller checks the size before or failed() after.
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

// The low three bits give the kind and bit 3 marks run-length, so types 1 and 9 both count as
// colour-mapped.
bool colourMapped(const Header& h) { return (h.imageType & 7) == 1; }
bool grey(const Header& h) { return (h.imageType & 7) == 3; }

bool validHeader(const Header& h) {
    // Drops the run-length bit: type 10 is checked as type 2.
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
    // A map in a file that is not colour-mapped needs a known entry size as well, because
    // colourMap() steps over it by that size.
    if (h.mapType == 1 && h.mapEntryBits != 15 && h.mapEntryBits != 16 && h.mapEntryBits != 24 &&
        h.mapEntryBits != 32)
        return false;
    // Sides of at least 1 keep height - 1 and width - 1 in picture() from wrapping.
    return h.width > 0 && h.height > 0 && (h.descriptor & 0xC0) == 0;
}

// One stored colour (little-endian B G R [A], or 5-5-5 with an attribute bit) as A8R8G8B8.
std::uint32_t colour(const std::uint8_t* p, unsigned bits, bool attributeIsAlpha) {
    // Reads (bits + 7) / 8 bytes at p, which the caller has checked are there. validHeader leaves
    // only 32 for the default case.
    switch (bits) {
        case 15:
        case 16: {
            const unsigned v = p[0] | p[1] << 8;
            // Repeats the top bits at the bottom so the full range is reached: 31 gives 248 | 7 =
            // 255, 16 gives 128 | 4 = 132.
            auto five = [](unsigned c) { return (c << 3) | (c >> 2); };
            const std::uint32_t a = bits == 16 && attributeIsAlpha ? ((v & 0x8000) ? 255u : 0u) : 255u;
            return a << 24 | five((v >> 10) & 31) << 16 | five((v >> 5) & 31) << 8 | five(v & 31);
        }
        case 24: return 0xFF000000u | std::uint32_t(p[2]) << 16 | std::uint32_t(p[1]) << 8 | p[0];
        default: return std::uint32_t(p[3]) << 24 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[1]) << 8 | p[0];
    }
}

// The header, its image ID and colour map, the pixels (raw or run-length), then the picture in rows.
class TgaParser : CheckedParse {
public:
    TgaParser(const std::uint8_t* data, std::size_t size, Image& out) : CheckedParse(data, size, "TGA: "), out_(out) {}

    Result parse() { return result(header() && colourMap() && pixels() && picture()); }

private:
    bool header() {
        using enum FailureKind;
        h_ = readHeader(in_);
        // Must come before validHeader, so that a cut-off file is reported as truncated and not as
        // a bad format.
        if (in_.failed()) return fail(Truncated, "file ends inside its header");
        if (!validHeader(h_)) return fail(BadFormat, "not a TGA header this reader takes");
        if (h_.width > kMaxImageSide || h_.height > kMaxImageSide) return fail(TooLarge, "image size out of range");
        if (!in_.skip(h_.idLength)) return fail(Truncated, "file ends inside its image ID");
        // The low four bits count the attribute bits per pixel. The flag matters for 16-bit
        // colours only; 32-bit ones take their fourth byte as alpha regardless.
        attributeIsAlpha_ = (h_.descriptor & 0x0F) == 1;
        // Rounds up to whole bytes: 15 bits take 2, 24 take 3.
        pixelBytes_ = (h_.pixelBits + 7) / 8;
        return true;
    }

    bool colourMap() {
        if (h_.mapType != 1) return true;
        const unsigned entryBytes = (h_.mapEntryBits + 7) / 8;
        if (!in_.holds(h_.mapLength, entryBytes)) return fail(FailureKind::Truncated, "file ends inside its colour map");
        // Entries are converted once here, so a mapped pixel costs just a lookup later. An empty
        // map is accepted and makes every mapped pixel black.
        if (colourMapped(h_)) {
            map_.resize(h_.mapLength);
            for (unsigned i = 0; i < h_.mapLength; ++i)
                map_[i] = colour(in_.pointer() + std::size_t(i) * entryBytes, h_.mapEntryBits, attributeIsAlpha_);
        }
        in_.skip(std::size_t(h_.mapLength) * entryBytes);  // a map in a true-colour file is not used
        return true;
    }

    bool pixels() {
        // The pixel loop works on locals: the vector it fills could otherwise alias the parser's fields.
        const Header h = h_;
        const bool attributeIsAlpha = attributeIsAlpha_;
        const std::vector<std::uint32_t>& map = map_;
        const unsigned pixelBytes = pixelBytes_;
        auto decodePixel = [&](const std::uint8_t* p) -> std::uint32_t {
            if (colourMapped(h)) {
                // With mapFirst 16 and four entries, index 17 reads map[1] and index 20 is black.
                // Testing against mapFirst first keeps the unsigned subtraction from wrapping.
                const unsigned index = pixelBytes == 1 ? p[0] : unsigned(p[0] | p[1] << 8);
                // Indices outside the map are black.
                return index >= h.mapFirst && index - h.mapFirst < map.size() ? map[index - h.mapFirst] : 0xFF000000u;
            }
            if (grey(h)) {
                const std::uint32_t a = pixelBytes == 2 ? p[1] : 255u;
                // Copies the grey into three bytes: 0x40 becomes 0x404040.
                return a << 24 | std::uint32_t(p[0]) * 0x010101u;
            }
            return colour(p, h.pixelBits, attributeIsAlpha);
        };

        const bool runLength = h.imageType & 8;
        const std::size_t count = std::size_t(h.width) * h.height;
        // The file must be able to hold the pixels before their memory is taken: raw, every pixel; run-length,
        // at least a packet (a count and one pixel) per 128.
        if (!runLength && !in_.holds(count, pixelBytes)) return pixelsCut();
        // For 300 pixels of 3 bytes, (300 + 127) / 128 = 3 packets of at least 4 bytes, so fewer
        // than 12 bytes left is refused.
        if (runLength && in_.remaining() / (1 + pixelBytes) < (count + 127) / 128) return pixelsCut();
        std::vector<std::uint32_t> pixels;
        pixels.reserve(count);
        if (!runLength) {
            for (std::size_t i = 0; i < count; ++i) pixels.push_back(decodePixel(in_.pointer() + i * pixelBytes));
        } else {
            // Packets run on across scan lines; a file cut inside them is refused.
            while (pixels.size() < count) {
                const std::uint8_t packet = in_.u8();
                // The low seven bits hold the count less one: 0x85 repeats one pixel 6 times. A
                // packet reaching past the last pixel is cut to what the picture still needs.
                const std::size_t n = std::min<std::size_t>((packet & 0x7F) + 1u, count - pixels.size());
                if (packet & 0x80) {
                    if (!in_.holds(1, pixelBytes)) return pixelsCut();
                    const std::uint32_t c = decodePixel(in_.pointer());
                    in_.skip(pixelBytes);
                    pixels.insert(pixels.end(), n, c);
                } else {
                    // The whole literal run must be in the file, including pixels beyond the
                    // picture's end that are not decoded.
                    if (!in_.holds((packet & 0x7F) + 1u, pixelBytes)) return pixelsCut();
                    for (std::size_t i = 0; i < n; ++i) pixels.push_back(decodePixel(in_.pointer() + i * pixelBytes));
                    in_.skip(((packet & 0x7F) + 1u) * pixelBytes);
                }
            }
        }
        pixels_ = std::move(pixels);
        return true;
    }
    bool pixelsCut() { return fail(FailureKind::Truncated, "file ends inside the pixel data"); }

    // The pixels in file order into rows top to bottom, left to right.
    bool picture() {
        // Locals again: the bytes written could otherwise alias the header's fields.
        const std::uint32_t width = h_.width, height = h_.height;
        const bool rightToLeft = h_.descriptor & 0x10, topToBottom = h_.descriptor & 0x20;
        const std::uint32_t* pixels = pixels_.data();
        out_.width = width;
        out_.height = height;
        out_.bgra.resize(pixels_.size() * 4);
        std::uint8_t* bgra = out_.bgra.data();
        for (std::uint32_t row = 0; row < height; ++row) {
            // Bottom-up files store the lowest row first: with height 3, row 0 goes to y = 2.
            const std::uint32_t y = topToBottom ? row : height - 1 - row;
            for (std::uint32_t col = 0; col < width; ++col) {
                const std::uint32_t x = rightToLeft ? width - 1 - col : col;
                const std::uint32_t c = pixels[std::size_t(row) * width + col];
                std::uint8_t* o = bgra + (std::size_t(y) * width + x) * 4;
                // Shifting out the low byte first gives B G R A whatever the machine's byte order.
                o[0] = std::uint8_t(c);
                o[1] = std::uint8_t(c >> 8);
                o[2] = std::uint8_t(c >> 16);
                o[3] = std::uint8_t(c >> 24);
            }
        }
        return true;
    }

    // The caller's image; picture(), the last step, is the first to write to it.
    Image& out_;
    Header h_{};
    bool attributeIsAlpha_ = false;
    unsigned pixelBytes_ = 0;
    // Entry i stands for pixel index mapFirst + i.
    std::vector<std::uint32_t> map_;
    std::vector<std::uint32_t> pixels_;
};

}  // namespace

bool looksLikeTga(const std::uint8_t* data, std::size_t size) {
    // Looks at the header alone, so a file accepted here can still fail to decode for its size or
    // missing data.
    if (size < 18) return false;
    ByteReader r(data, size);
    return validHeader(readHeader(r));
}

Result decodeTga(const std::uint8_t* data, std::size_t size, Image& out) {
    // Cleared before parsing, so a failure leaves an empty image and not the previous one. For the
    // same reason data must not point into out's own pixels.
    out = Image{};
    return TgaParser(data, size, out).parse();
}

}  // namespace qv::gfx
