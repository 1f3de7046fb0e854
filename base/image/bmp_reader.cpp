/*
 * Decodes a BMP held in memory into 32-bit BGRA pixels with the top row first. BmpParser runs its
 * steps in a fixed order, each relying on fields the earlier ones set and on where they left the
 * shared reader. Headers, masks and palette are read in sequence, while the pixels are found
 * through the offset in the file header. Sizes and depths are checked before any pixel memory is
 * taken. Run-length data is first expanded to palette indices, and other data is converted row by
 * row.
 */
#include "base/image/bmp_reader.h"

#include <algorithm>
#include <array>
#include <bit>
#include <vector>

#include "base/bytes/byte_reader.h"
#include "base/bytes/checked_parse.h"

namespace qv::gfx {

namespace {

// The order matters: layout() treats any value above the last one as unknown.
enum Compression : std::uint32_t { kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3, kJpeg = 4, kPng = 5, kAlphaBitFields = 6 };

constexpr std::uint32_t kOpaqueBlack = 0xFF000000u;

// Fields a short header does not contain keep these defaults, so a 12-byte header means
// uncompressed pixels and a full palette.
struct Header {
    std::uint32_t pixelOffset = 0, headerSize = 0, compression = kRgb, coloursUsed = 0;
    std::int32_t width = 0, height = 0;
    std::uint16_t planes = 0, bitCount = 0;
    std::uint32_t masks[4] = {};  // red, green, blue, alpha
    // hasMasks says the masks came with the header, so bitFields() must not read them again from
    // the bytes after it.
    bool hasMasks = false, hasAlphaMask = false;
};

// One channel of a bit-field pixel scaled to 8 bits.
struct Channel {
    std::uint32_t mask = 0;
    int shift = 0;
    std::uint32_t max = 0;
    explicit Channel(std::uint32_t m) : mask(m) {
        if (!m) return;
        // For the mask 0x7C00 the shift is 10 and max is 31. A zero mask returns earlier, since it
        // would make max 0 and the scaling below a division by zero.
        shift = std::countr_zero(m);
        max = m >> shift;
    }
    std::uint8_t operator()(std::uint32_t v) const {
        if (!mask) return 0;
        // 64 bits, because a mask may cover all 32 bits and the product with 255 would overflow.
        // Masked bits never exceed max, so the result fits in a byte.
        const std::uint64_t x = (v & mask) >> shift;
        // Adding half of max rounds to the nearest value: with max 31, 16 becomes (4080 + 15) / 31
        // = 132 and 31 becomes 255.
        return std::uint8_t((x * 255 + max / 2) / max);
    }
};

void put(Image& out, std::uint32_t x, std::uint32_t y, std::uint32_t argb) {
    // Expects x and y inside the image and bgra already sized; nothing is checked here. The bytes
    // are stored blue first.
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
        // A run longer than its row is cut, not wrapped: x keeps counting but nothing is written
        // until an end-of-line sets it back to 0. The row is flipped here because the data starts
        // at the bottom.
        if (x < w && y < h) indices[std::size_t(h - 1 - y) * w + x] = index;
        ++x;
    };
    while (y < h) {
        const std::uint8_t count = r.u8(), value = r.u8();
        // Each turn reads at least two bytes, so the loop ends at the latest when the data does.
        if (r.failed()) return;
        if (count > 0) {
            // In 4-bit data the two halves of the byte alternate, high half first: count 5 with
            // value 0x1A gives 1, A, 1, A, 1.
            for (unsigned i = 0; i < count; ++i) set(fourBit ? std::uint8_t(i & 1 ? value & 0x0F : value >> 4) : value);
        } else if (value == 0) {
            x = 0;
            ++y;
        } else if (value == 1) {
            return;
        } else if (value == 2) {
            const std::uint8_t dx = r.u8(), dy = r.u8();
            if (r.failed()) return;
            // A delta only moves the position and may leave the image; `set` then drops the
            // pixels, and a y past the top ends the loop.
            x += dx;
            y += dy;
        } else {
            // Here value is 3 or more and counts literal pixels, not bytes: 5 pixels take 3 bytes
            // in 4-bit data, and the skip below then moves 4.
            const unsigned bytes = fourBit ? (value + 1u) / 2 : value;
            if (!r.holds(bytes, 1)) return;
            const std::uint8_t* p = r.pointer();
            for (unsigned i = 0; i < value; ++i) set(fourBit ? std::uint8_t(i & 1 ? p[i / 2] & 0x0F : p[i / 2] >> 4) : p[i]);
            r.skip(bytes + (bytes & 1));  // runs are padded to a 16-bit boundary
        }
    }
}

// The header, the checks on what it says, the bit fields, the palette, then the pixels.
class BmpParser : CheckedParse {
public:
    BmpParser(const std::uint8_t* data, std::size_t size, Image& out)
        : CheckedParse(data, size, "BMP: "), data_(data), size_(size), out_(out) {}

    // The chain stops at the first step that returns false. The order is needed: layout() sets the
    // size and depth the later steps use, and the masks and palette are read from where the step
    // before stopped.
    Result parse() { return result(header() && layout() && bitFields() && palette() && pixels()); }

private:
    bool header() {
        // Goes straight to the pixel offset at byte 10. The two-byte signature is not tested here;
        // isBmp() does that.
        in_.skip(10);
        hd_.pixelOffset = in_.u32();
        hd_.headerSize = in_.u32();
        if (in_.failed()) return fail(FailureKind::Truncated, "file ends inside its header");
        os2Core_ = hd_.headerSize == 12;
        if (os2Core_) {
            hd_.width = in_.u16();
            // The 12-byte header has 16-bit fields. The height goes through a signed type, so a
            // negative one means top-down here too.
            hd_.height = static_cast<std::int16_t>(in_.u16());
            hd_.planes = in_.u16();
            hd_.bitCount = in_.u16();
            return true;
        }
        if (hd_.headerSize != 16 && hd_.headerSize != 40 && hd_.headerSize != 52 && hd_.headerSize != 56 &&
            hd_.headerSize != 64 && hd_.headerSize != 108 && hd_.headerSize != 124)
            return fail(FailureKind::BadFormat, "unknown header size");
        // A separate reader limited to this header, so its fields cannot run into the masks or
        // palette behind it. The 4 bytes taken off are the size field, already read. If the file
        // is too short the reader is empty, and the next line fails.
        ByteReader info(in_.pointer(), in_.remaining() < hd_.headerSize - 4 ? 0 : hd_.headerSize - 4);
        if (!in_.skip(hd_.headerSize - 4)) return fail(FailureKind::Truncated, "file ends inside its header");
        hd_.width = info.i32();
        hd_.height = info.i32();
        hd_.planes = info.u16();
        hd_.bitCount = info.u16();
        // A 16-byte header ends before this field, so the compression stays kRgb.
        if (hd_.headerSize >= 20) hd_.compression = info.u32();
        if (hd_.headerSize >= 36) {
            info.skip(12);  // image size, densities: not needed
            hd_.coloursUsed = info.u32();
            info.skip(4);
        }
        // A 64-byte header is longer than 52, but its extra bytes are not read as masks.
        if (hd_.headerSize >= 52 && hd_.headerSize != 64) {
            for (int i = 0; i < 3; ++i) hd_.masks[i] = info.u32();
            hd_.hasMasks = true;
            if (hd_.headerSize >= 56) {
                hd_.masks[3] = info.u32();
                hd_.hasAlphaMask = true;
            }
        }
        return true;
    }

    bool layout() {
        using enum FailureKind;
        if (hd_.planes != 1) return fail(BadFormat, "plane count is not 1");
        if (hd_.compression == kJpeg || hd_.compression == kPng)
            return fail(Unsupported, "JPEG or PNG data inside a bitmap is not read");
        // INT32_MIN is refused because negating it below would overflow.
        if (hd_.width <= 0 || hd_.height == 0 || hd_.height == INT32_MIN) return fail(BadFormat, "width or height out of range");
        topDown_ = hd_.height < 0;
        w_ = std::uint32_t(hd_.width);
        h_ = topDown_ ? std::uint32_t(-hd_.height) : std::uint32_t(hd_.height);
        if (w_ > kMaxImageSide || h_ > kMaxImageSide) return fail(TooLarge, "image size out of range");

        bits_ = hd_.bitCount;
        rle_ = hd_.compression == kRle8 || hd_.compression == kRle4;
        fields_ = hd_.compression == kBitFields || hd_.compression == kAlphaBitFields;
        if (hd_.compression > kAlphaBitFields) return fail(Unsupported, "unknown compression");
        // decodeRle() always fills from the bottom row up, so it has no way to honour a top-down
        // image.
        if (rle_ && topDown_) return fail(BadFormat, "run-length data cannot be stored top-down");
        if ((hd_.compression == kRle8 && bits_ != 8) || (hd_.compression == kRle4 && bits_ != 4) ||
            (fields_ && bits_ != 16 && bits_ != 32))
            return fail(BadFormat, "compression does not match the bit count");
        // These depths are what unpacked() relies on: those up to 8 divide a byte evenly, so a
        // pixel never crosses a byte boundary.
        if (bits_ != 1 && bits_ != 2 && bits_ != 4 && bits_ != 8 && bits_ != 16 && bits_ != 24 && bits_ != 32)
            return fail(BadFormat, "bit count out of range");
        return true;
    }

    bool bitFields() {
        // Bit fields that follow a 40-byte header.
        if (fields_ && !hd_.hasMasks) {
            for (int i = 0; i < 3; ++i) hd_.masks[i] = in_.u32();
            // This compression stores a fourth mask, for alpha, right after the three colours.
            if (hd_.compression == kAlphaBitFields) {
                hd_.masks[3] = in_.u32();
                hd_.hasAlphaMask = true;
            }
            if (in_.failed()) return fail(FailureKind::Truncated, "file ends inside its bit fields");
        }
        if (!fields_) {
            // Overrides what a longer header said: without bit fields, masks in the header are
            // ignored and only 32-bit pixels may carry alpha.
            hd_.hasAlphaMask = bits_ == 32;
            // 16-bit pixels without masks have 5 bits per channel, and the top bit is ignored.
            if (bits_ == 16) hd_.masks[0] = 0x7C00, hd_.masks[1] = 0x03E0, hd_.masks[2] = 0x001F, hd_.masks[3] = 0;
            if (bits_ == 32) hd_.masks[0] = 0xFF0000, hd_.masks[1] = 0xFF00, hd_.masks[2] = 0xFF, hd_.masks[3] = 0xFF000000u;
        }
        return true;
    }

    // As many entries as the header says (all of the depth when it says 0), of which the first 256 are
    // used; entries the pixel offset leaves no room for are black.
    bool palette() {
        // All 256 entries are filled first, so an 8-bit index past the stored colours gives opaque
        // black and can never read outside the table.
        palette_.fill(kOpaqueBlack);
        // A colour table in a file of greater depth is not read; pixels() does not mind, since it
        // starts from the pixel offset.
        if (bits_ > 8) return true;
        const std::size_t entryBytes = os2Core_ ? 3 : 4;
        const std::size_t paletteStart = in_.position();
        std::uint64_t count = hd_.coloursUsed ? hd_.coloursUsed : (1u << bits_);
        // The count comes from the file and may be any 32-bit value, so it is checked against the
        // bytes that are left before anything is read.
        if (!in_.holds(count, entryBytes)) return fail(FailureKind::BadFormat, "palette larger than the file");
        // With a 40-byte header the palette starts at byte 54, so a pixel offset of 310 leaves
        // room for (310 - 54) / 4 = 64 entries. An offset before the palette start says nothing
        // about its length and is not used.
        if (hd_.pixelOffset >= paletteStart) count = std::min<std::uint64_t>(count, (hd_.pixelOffset - paletteStart) / entryBytes);
        count = std::min<std::uint64_t>(count, 256);
        for (std::size_t i = 0; i < count; ++i) {
            const std::uint8_t* p = in_.pointer() + i * entryBytes;
            palette_[i] = kOpaqueBlack | std::uint32_t(p[2]) << 16 | std::uint32_t(p[1]) << 8 | p[0];
        }
        return true;
    }

    bool pixels() {
        // Checked first, because the subtraction below would otherwise wrap.
        if (hd_.pixelOffset > size_) return fail(FailureKind::Truncated, "pixel data lies past the end of the file");
        ByteReader pixels(data_ + hd_.pixelOffset, size_ - hd_.pixelOffset);

        // Uncompressed pixels must all be there before their memory is taken.
        const std::size_t stride = ((std::size_t(w_) * bits_ + 31) / 32) * 4;
        const std::size_t lastRow = (std::size_t(w_) * bits_ + 7) / 8;  // the last row may omit its padding
        if (!rle_ && !pixels.holds(1, stride * (h_ - 1) + lastRow))
            return fail(FailureKind::Truncated, "file ends inside the pixel data");

        // No step fails once the image has been sized, so a refused file does not leave a
        // half-filled one.
        out_.width = w_;
        out_.height = h_;
        out_.bgra.assign(std::size_t(w_) * h_ * 4, 0);
        if (rle_) {
            // Starts at index 0, which is what pixels skipped by the data show. The indices are
            // already top row first, so no flip is needed below.
            std::vector<std::uint8_t> indices(std::size_t(w_) * h_, 0);
            decodeRle(pixels, hd_.compression == kRle4, w_, h_, indices);
            for (std::uint32_t y = 0; y < h_; ++y)
                for (std::uint32_t x = 0; x < w_; ++x) put(out_, x, y, palette_[indices[std::size_t(y) * w_ + x]]);
            return true;
        }
        unpacked(pixels.pointer(), stride);
        return true;
    }

    void unpacked(const std::uint8_t* first, std::size_t stride) {
        // Locals: the bytes written could otherwise alias the parser's fields.
        const unsigned bits = bits_;
        const std::uint32_t w = w_, h = h_;
        const bool topDown = topDown_;
        const std::array<std::uint32_t, 256> palette = palette_;
        const Channel red(hd_.masks[0]), green(hd_.masks[1]), blue(hd_.masks[2]), alpha(hd_.masks[3]);
        const bool useAlpha = hd_.hasAlphaMask && hd_.masks[3] != 0;
        // Stays false only if each pixel's alpha is 0, which decides the last step below.
        bool anyAlpha = false;
        for (std::uint32_t row = 0; row < h; ++row) {
            const std::uint8_t* p = first + std::size_t(row) * stride;
            const std::uint32_t y = topDown ? row : h - 1 - row;
            for (std::uint32_t x = 0; x < w; ++x) {
                std::uint32_t argb;
                if (bits <= 8) {
                    const std::size_t bit = std::size_t(x) * bits;
                    // The leftmost pixel sits in the highest bits: in 4-bit data pixel 2 is the
                    // high half of byte 1 (shift 4) and pixel 3 the low half (shift 0).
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
                put(out_, x, y, argb);
            }
        }
        // Most 32-bit bitmaps leave the fourth byte 0 and mean it as padding: all-zero alpha is opaque.
        if (useAlpha && !anyAlpha)
            for (std::size_t i = 3; i < out_.bgra.size(); i += 4) out_.bgra[i] = 255;
    }

    const std::uint8_t* data_;
    std::size_t size_;
    Image& out_;
    Header hd_;
    bool os2Core_ = false, topDown_ = false, rle_ = false, fields_ = false;
    std::uint32_t w_ = 0, h_ = 0;
    unsigned bits_ = 0;
    std::array<std::uint32_t, 256> palette_;
};

}  // namespace

// The size is tested first, so data shorter than two bytes is never read.
bool isBmp(const std::uint8_t* data, std::size_t size) { return size >= 2 && data[0] == 'B' && data[1] == 'M'; }

Result decodeBmp(const std::uint8_t* data, std::size_t size, Image& out) {
    // Clears what the caller passed in, so an older picture does not survive a failed decode.
    out = Image{};
    return BmpParser(data, size, out).parse();
}

}  // namespace qv::gfx
