// Files made to break image decoders: each is refused with a reason, or decoded whole, and never asks
// for memory its header has not been checked for.
#include <gtest/gtest.h>

#include <string>

#include "base/fs/path_resolver.h"
#include "base/image/image_room.h"
#include "platform/image/library_codecs.h"

namespace qv::gfx {
namespace {

Result decodeCrashFile(const char* name, Image& im) {
    std::string bytes;
    EXPECT_TRUE(readContentFile(std::string(QV_SOURCE_DIR) + "/tests/fuzz_crashes/image/" + name, bytes)) << name;
    const LibraryImageCodecs codecs;
    return decodeImage(&codecs, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), im);
}

TEST(HostileImages, RegressionFilesAreRefusedOrDecodedWhole) {
    Image im;
    // Huffman counts summing past 256 entries.
    Result r = decodeCrashFile("jpeg_dht_counts_past_256.jpg", im);
    EXPECT_FALSE(r);
    EXPECT_NE(r.message.find("JPEG"), std::string::npos) << r.message;
    EXPECT_TRUE(im.bgra.empty());

    // An IDAT of 2 GiB announced in a 49-byte file.
    r = decodeCrashFile("png_idat_length_2gib.png", im);
    EXPECT_FALSE(r);
    EXPECT_NE(r.message.find("PNG"), std::string::npos) << r.message;

    // An empty first IDAT is legal: the picture is in the next one (row y has red 10 y, green 20, blue 30).
    r = decodeCrashFile("png_empty_first_idat.png", im);
    ASSERT_TRUE(r) << r.message;
    ASSERT_EQ(im.width, 4u);
    ASSERT_EQ(im.height, 4u);
    for (std::uint32_t y = 0; y < 4; ++y) {
        const std::uint8_t* p = &im.bgra[std::size_t(y) * 16 + 8];
        EXPECT_EQ(p[0], 30);
        EXPECT_EQ(p[1], 20);
        EXPECT_EQ(p[2], 10 * y);
        EXPECT_EQ(p[3], 255);
    }
}

std::uint32_t crc32(const std::string& bytes) {
    std::uint32_t c = 0xFFFFFFFFu;
    for (unsigned char b : bytes) {
        c ^= b;
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
    }
    return ~c;
}

std::string be32(std::uint32_t v) {
    return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
}

// Headers that ask for more than the largest side are refused as too large, before any pixel memory.
TEST(HostileImages, OversizedHeadersAreRefusedBySize) {
    const std::string ihdr = std::string("IHDR\0\0\x23\x28\0\0\x23\x28\x08\x06\0\0\0", 17);  // 9000 x 9000
    const std::string png = std::string("\x89PNG\r\n\x1a\n\0\0\0\x0d", 12) + ihdr + be32(crc32(ihdr));
    const std::string jpeg = std::string("\xff\xd8\xff\xc0\0\x11\x08\x23\x28\x23\x28\x03\x01\x22\0\x02\x11\x01\x03\x11\x01", 21) +
                             std::string("\xff\xda\0\x0c\x03\x01\0\x02\x11\x03\x11\0\x3f\0", 14);
    std::string tga(18, '\0');
    tga[2] = 2, tga[12] = '\x28', tga[13] = '\x23', tga[14] = 1, tga[16] = 32;
    std::string bmp = "BM" + std::string(8, '\0') + std::string("\x36\0\0\0\x28\0\0\0", 8) +
                      std::string("\x28\x23\0\0\x01\0\0\0\x01\0\x18\0", 12) + std::string(24, '\0');
    const struct {
        const char* name;
        const std::string* bytes;
    } cases[] = {{"png", &png}, {"jpeg", &jpeg}, {"tga", &tga}, {"bmp", &bmp}};
    for (const auto& c : cases) {
        Image im;
        const LibraryImageCodecs codecs;
        const Result r =
            decodeImage(&codecs, reinterpret_cast<const std::uint8_t*>(c.bytes->data()), c.bytes->size(), im);
        EXPECT_FALSE(r) << c.name;
        EXPECT_EQ(r.kind, FailureKind::TooLarge) << c.name << ": " << r.message;
        EXPECT_TRUE(im.bgra.empty()) << c.name;
    }
}

}  // namespace
}  // namespace qv::gfx
