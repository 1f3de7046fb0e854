// What the bitmap and Targa readers say about a file they refuse: the first fault met, named by format.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/image/bmp_reader.h"
#include "base/image/tga_reader.h"

namespace qv::gfx {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Appends the low byte first, as both formats store their numbers: 0x1234 becomes 34 12. Bits
// above the sixteenth are dropped.
void put16(Bytes& b, std::uint32_t v) {
    b.push_back(std::uint8_t(v));
    b.push_back(std::uint8_t(v >> 8));
}
// Low half first, which together with put16 gives the four bytes in little-endian order. Negative
// heights arrive here already converted to unsigned, so their two's complement bits are kept.
void put32(Bytes& b, std::uint32_t v) {
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}

// The defaults describe a sound bitmap of 2 x 2 pixels, 24 bits each. A case overrides just the
// fields it wants wrong, so the fault it reports is the one it planted.
struct BmpFields {
    std::int32_t width = 2, height = 2;
    std::uint16_t planes = 1, bits = 24;
    std::uint32_t compression = 0, headerSize = 40;
};

// A bitmap with a header of `headerSize` bytes and `pixelBytes` bytes of pixels behind it.
Bytes bmp(const BmpFields& f, std::size_t pixelBytes) {
    Bytes b = {'B', 'M'};
    put32(b, 0);
    put32(b, 0);
    // Where the pixels begin: 14 bytes of file header plus the information header. This stays
    // consistent with headerSize even when that size is one the reader refuses. A palette or bit
    // fields are not counted in.
    put32(b, 14 + f.headerSize);
    put32(b, f.headerSize);
    put32(b, std::uint32_t(f.width));
    put32(b, std::uint32_t(f.height));
    put16(b, f.planes);
    put16(b, f.bits);
    put32(b, f.compression);
    while (b.size() < 14 + f.headerSize) b.push_back(0);
    // The fields above end at byte 34, so a 20-byte header gets no padding and a 40-byte one gets
    // 20 zeros, up to byte 54. The filler 0x40 is then easy to recognise in decoded pixels.
    b.resize(b.size() + pixelBytes, 0x40);
    return b;
}

// Takes its own copy, so the caller's file stays whole. It cuts only if n is below the size; a
// larger n would append zeros.
Bytes firstBytes(Bytes b, std::size_t n) {
    b.resize(n);
    return b;
}

// As with the bitmap, the defaults give a readable file: raw true colour, 2 x 2 pixels of 24 bits,
// no image ID and no colour map.
struct TgaFields {
    std::uint8_t idLength = 0, mapType = 0, imageType = 2;
    std::uint16_t mapLength = 0;
    std::uint8_t mapEntryBits = 0;
    std::uint16_t width = 2, height = 2;
    std::uint8_t pixelBits = 24;
};

// Writes the 18-byte header, then filler. 0x81 serves twice: as a plain colour byte, and as a
// run-length packet header, whose high bit marks a run and whose low seven bits, here 1, mean two
// pixels.
Bytes tga(const TgaFields& f, std::size_t restBytes) {
    Bytes b = {f.idLength, f.mapType, f.imageType};
    put16(b, 0);
    put16(b, f.mapLength);
    b.push_back(f.mapEntryBits);
    put32(b, 0);
    put16(b, f.width);
    put16(b, f.height);
    b.push_back(f.pixelBits);
    b.push_back(0);
    b.resize(b.size() + restBytes, 0x81);
    return b;
}

struct Case {
    const char* what;
    Bytes file;
    FailureKind kind;
    const char* message;
};

// Shared by both readers, which have the same signature. The whole message is compared, and the
// picture must be untouched: a refused file may not leave a size behind without pixels.
void expectRefusals(const std::vector<Case>& cases, Result (*decode)(const std::uint8_t*, std::size_t, Image&)) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Image image;
        const Result r = decode(c.file.data(), c.file.size(), image);
        EXPECT_EQ(r.kind, c.kind);
        EXPECT_EQ(r.message, c.message);
        EXPECT_EQ(image.width, 0u);
        EXPECT_TRUE(image.bgra.empty());
    }
}

TEST(BmpReader, ARefusedFileNamesTheFirstFaultItMeets) {
    using enum FailureKind;
    // Rows with two faults fix the order of the checks: with two planes and no width, the planes
    // are named. The sizes are chosen to fall short: 8-bit pixels want 256 palette entries of 4
    // bytes, 1024 against 100; the bit fields want 12 bytes against 8; two rows want 8 + 6 against
    // 10.
    const std::vector<Case> cases = {
        {"cut before the header size", Bytes{'B', 'M', 0, 0, 0, 0, 0, 0}, Truncated, "BMP: file ends inside its header"},
        {"cut inside the header", firstBytes(bmp({}, 0), 30), Truncated,
         "BMP: file ends inside its header"},
        {"a header of 20 bytes", bmp({.headerSize = 20}, 12), BadFormat, "BMP: unknown header size"},
        {"two planes and no width", bmp({.width = 0, .planes = 2}, 12), BadFormat, "BMP: plane count is not 1"},
        {"no width", bmp({.width = 0}, 12), BadFormat, "BMP: width or height out of range"},
        {"a side past the limit", bmp({.width = 9000}, 12), TooLarge, "BMP: image size out of range"},
        {"PNG inside", bmp({.compression = 5}, 12), Unsupported, "BMP: JPEG or PNG data inside a bitmap is not read"},
        {"run-length top-down", bmp({.height = -2, .bits = 8, .compression = 1}, 12), BadFormat,
         "BMP: run-length data cannot be stored top-down"},
        {"bit fields of 24 bits", bmp({.compression = 3}, 12), BadFormat, "BMP: compression does not match the bit count"},
        {"12 bits a pixel", bmp({.bits = 12}, 12), BadFormat, "BMP: bit count out of range"},
        {"bit fields cut off", bmp({.bits = 16, .compression = 3}, 8), Truncated, "BMP: file ends inside its bit fields"},
        {"a palette the file cannot hold", bmp({.bits = 8}, 100), BadFormat, "BMP: palette larger than the file"},
        {"the second row cut off", bmp({}, 10), Truncated, "BMP: file ends inside the pixel data"},
    };
    expectRefusals(cases, decodeBmp);
}

TEST(BmpReader, AWholeFileOfTwoRowsIsRead) {
    // A row is 2 * 3 = 6 bytes, padded to 8. The first row takes 8 and the last needs 6, which
    // makes 14.
    const Bytes file = bmp({}, 14);  // the last row may omit its padding
    Image image;
    ASSERT_TRUE(decodeBmp(file.data(), file.size(), image));
    EXPECT_EQ(image.width, 2u);
    EXPECT_EQ(image.height, 2u);
    // Four pixels of filler, each with alpha 0xFF, since the file has none of its own.
    EXPECT_EQ(image.bgra, Bytes({0x40, 0x40, 0x40, 0xFF, 0x40, 0x40, 0x40, 0xFF, 0x40, 0x40, 0x40, 0xFF, 0x40, 0x40, 0x40, 0xFF}));
}

TEST(TgaReader, ARefusedFileNamesTheFirstFaultItMeets) {
    using enum FailureKind;
    // The shortfalls in numbers: the header is 18 bytes against 10, the image ID 20 against 12,
    // the colour map 256 * 3 = 768 against 12, and the raw pixels 2 * 2 * 3 = 12 against 11.
    const std::vector<Case> cases = {
        {"cut inside the header", Bytes(10, 0), Truncated, "TGA: file ends inside its header"},
        {"grey of 24 bits", tga({.imageType = 3}, 12), BadFormat, "TGA: not a TGA header this reader takes"},
        {"a side past the limit", tga({.width = 9000}, 12), TooLarge, "TGA: image size out of range"},
        {"an image ID the file lacks", tga({.idLength = 20}, 12), Truncated, "TGA: file ends inside its image ID"},
        {"a colour map the file lacks",
         tga({.mapType = 1, .imageType = 1, .mapLength = 256, .mapEntryBits = 24, .pixelBits = 8}, 12), Truncated,
         "TGA: file ends inside its colour map"},
        {"raw pixels cut off", tga({}, 11), Truncated, "TGA: file ends inside the pixel data"},
        // 0x81 packets: runs of two pixels, four bytes each; the second run is cut.
        {"run-length packets cut off", tga({.imageType = 10, .width = 4, .height = 1}, 6), Truncated,
         "TGA: file ends inside the pixel data"},
    };
    expectRefusals(cases, decodeTga);
}

TEST(TgaReader, RunLengthPacketsRunOnUntilThePictureIsFull) {
    // Each run is one packet byte and one colour of three bytes, so 8 bytes fill the four pixels
    // exactly. With 6, as in the refusal above, the second run has a single colour byte.
    const Bytes file = tga({.imageType = 10, .width = 4, .height = 1}, 8);  // two runs of two pixels
    Image image;
    ASSERT_TRUE(decodeTga(file.data(), file.size(), image));
    EXPECT_EQ(image.width, 4u);
    Bytes expected;
    for (int i = 0; i < 4; ++i) expected.insert(expected.end(), {0x81, 0x81, 0x81, 0xFF});
    EXPECT_EQ(image.bgra, expected);
}

}  // namespace
}  // namespace qv::gfx
