/*
 * Checks PSD reading at two levels, with files produced in memory by tools::writePsd. The lower
 * level calls readPsd and compares the decoded planes, or expects a refusal with a message. The
 * upper level goes through loadImage with an engine and looks at the texture that comes out.
 * Planes are in file order, red first, while texels and psdToBgra put blue first, so expected
 * values swap the two.
 */
#include <gtest/gtest.h>

#include "assets/image_loader.h"
#include "base/image/psd_reader.h"
#include "base/gfx/resources.h"
#include "tests/assets/assets_fixture.h"
#include "tools/writers/image_writers.h"

namespace qv {
namespace {

using Planes = std::vector<std::vector<std::uint8_t>>;

// Reads one texel of level 0 as B, G, R, A. Rows are stepped by pitch because they may be padded,
// and the bytes are copied out before UnlockRect ends the use of the pointer.
std::array<std::uint8_t, 4> texel(gfx::Texture* t, int x, int y) {
    gfx::LockedRect rect;
    EXPECT_TRUE(t->LockRect(0, rect));
    const auto* p = static_cast<const std::uint8_t*>(rect.bits) + y * rect.pitch + x * 4;
    std::array<std::uint8_t, 4> out{p[0], p[1], p[2], p[3]};
    t->UnlockRect(0);
    return out;
}

TEST(PsdImage, ThreeChannelsKeyPureBlackToTransparent) {
    test::AssetsFixture f("psd-rgb");
    // 2 x 2: black, pure red, near-black blue, white (planes in file order R, G, B)
    const Planes planes = {{0, 255, 0, 255}, {0, 0, 0, 255}, {0, 0, 1, 255}};
    // The raw and the run-length file hold the same picture, so one set of expected texels serves
    // both.
    for (bool rle : {false, true}) {
        f.write("a.psd", tools::writePsd(2, 2, planes, rle));
        gfx::Texture* t = nullptr;
        float size[2];
        ASSERT_TRUE(loadImage(f.engine, t, "a.psd", size).ok());
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(size[0], 2.0f);
        using T = std::array<std::uint8_t, 4>;  // B G R A
        // Only exact black is keyed. Pixel (0, 1) is sample 2 of each plane, R 0, G 0, B 1, and
        // must stay opaque.
        EXPECT_EQ(texel(t, 0, 0), (T{0, 0, 0, 0}));
        EXPECT_EQ(texel(t, 1, 0), (T{0, 0, 255, 255}));
        EXPECT_EQ(texel(t, 0, 1), (T{1, 0, 0, 255}));
        EXPECT_EQ(texel(t, 1, 1), (T{255, 255, 255, 255}));
        // loadImage hands the texture to the caller, so each round releases its own.
        t->Release();
    }
}

TEST(PsdImage, FourChannelsCarryTheirAlphaAndRunLengthMatchesRaw) {
    // 5 x 3 with runs and literals across rows; a fifth channel is not read.
    const int w = 5, h = 3;
    Planes planes(5, std::vector<std::uint8_t>(w * h));
    // The first 7 samples are equal, a run that fills row 0 and reaches two samples into row 1;
    // the rest all differ and force literals. The largest value is 14 * 13 + 4 = 186, so nothing
    // wraps in a byte.
    for (int c = 0; c < 5; ++c)
        for (int i = 0; i < w * h; ++i) planes[c][i] = static_cast<std::uint8_t>(i < 7 ? 40 * c : i * 13 + c);
    PsdImage raw, packed;
    const std::string rawFile = tools::writePsd(w, h, planes, false), rleFile = tools::writePsd(w, h, planes, true);
    ASSERT_TRUE(readPsd(rawFile.data(), rawFile.size(), raw).ok());
    ASSERT_TRUE(readPsd(rleFile.data(), rleFile.size(), packed).ok());
    EXPECT_EQ(raw.channels, 5);
    // channels reports the 5 of the file, but only the first four planes are compared.
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(raw.planes[c], planes[c]) << c;
        EXPECT_EQ(packed.planes[c], planes[c]) << c;
    }
    const std::vector<std::uint8_t> bgra = psdToBgra(raw);
    // Sample 9 is column 4 of row 1. Its planes hold 9 * 13 + c, so blue is 119, red 117 and alpha
    // 120; a swapped channel order would show.
    EXPECT_EQ(bgra[4 * 9 + 0], planes[2][9]);
    EXPECT_EQ(bgra[4 * 9 + 2], planes[0][9]);
    EXPECT_EQ(bgra[4 * 9 + 3], planes[3][9]);
}

TEST(PsdImage, MissingChannelsAndCutStreamsStayZero) {
    const Planes two = {{9, 9, 9, 9}, {8, 8, 8, 8}};
    PsdImage img;
    std::string file = tools::writePsd(2, 2, two, false);
    ASSERT_TRUE(readPsd(file.data(), file.size(), img).ok());
    // Planes absent from the file still have full size, 4 samples here, so code that indexes all
    // four needs no check.
    EXPECT_EQ(img.planes[2], std::vector<std::uint8_t>(4, 0));
    EXPECT_EQ(img.planes[3], std::vector<std::uint8_t>(4, 0));

    // A run-length file cut inside its data: decoding stops, the rest of the planes stay zero.
    const Planes rgb = {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}};
    file = tools::writePsd(2, 2, rgb, true);
    file.resize(file.size() - 6);
    // Cut data is not a refusal: readPsd succeeds with what it decoded. The same img is used
    // again, so plane 0 changing from all 9 to 1, 2, 3, 4 also shows that old samples are
    // replaced.
    ASSERT_TRUE(readPsd(file.data(), file.size(), img).ok());
    EXPECT_EQ(img.planes[0], rgb[0]);
    // The last blue sample was 12 and fell behind the cut.
    EXPECT_EQ(img.planes[2][3], 0);
}

TEST(PsdImage, FilesTheReaderDoesNotTakeAreRefused) {
    const Planes rgb = {{1}, {2}, {3}};
    std::string badVersion = tools::writePsd(1, 1, rgb, false);
    // Header fields are big-endian and patched in place: the low byte of the version is at offset
    // 5, that of the channel count at 13, the height at 14 to 17 and the width from 18.
    badVersion[5] = 2;
    std::string compression2 = tools::writePsd(1, 1, rgb, false);
    compression2[compression2.size() - 3 - 1] = 2;  // the uint16 before the three samples
    std::string hostile = tools::writePsd(1, 1, rgb, true);
    // The height becomes 0x7F7F7F7F, or 2139062143 rows, while the file holds data for one.
    hostile[14] = hostile[15] = hostile[16] = hostile[17] = '\x7F';  // height near 2^31
    std::string hugeRaw = tools::writePsd(1, 1, rgb, false);
    hugeRaw[18] = '\x10';  // width 2^28 with three bytes of data
    std::string manyChannels = tools::writePsd(1, 1, rgb, false);
    manyChannels[13] = 17;
    // With no planes there is no sample data for the large size to be checked against, so the
    // channel count itself has to be refused.
    std::string noChannels = tools::writePsd(4096, 4096, {}, true);
    const std::pair<const char*, std::string> cases[] = {
        {"no channels", noChannels},
        {"depth 16", tools::writePsd(1, 1, rgb, false, 16)},
        {"greyscale", tools::writePsd(1, 1, rgb, false, 8, 1)},
        {"compression 2", compression2},
        {"version 2", badVersion},
        {"17 channels", manyChannels},
        {"signature", "8BPX" + tools::writePsd(1, 1, rgb, false).substr(4)},
        {"height past the data", hostile},
        {"width past the data", hugeRaw},
        {"header only", tools::writePsd(1, 1, rgb, false).substr(0, 20)},
        {"empty", ""},
    };
    // A refusal must also explain itself, so an empty message fails the case. The 20-byte file
    // ends in the middle of the width field.
    for (const auto& [name, bytes] : cases) {
        PsdImage img;
        const Result r = readPsd(bytes.data(), bytes.size(), img);
        EXPECT_FALSE(r.ok()) << name;
        EXPECT_FALSE(r.message.empty()) << name;
    }
}

TEST(PsdImage, ARefusedPsdGoesToTheGenericLoader) {
    test::AssetsFixture f("psd-generic");
    // 16 bits per sample: the engine's reader refuses it, the generic decoder takes it.
    std::vector<std::uint8_t> wide(2 * 3 * 2, 0xFF);
    f.write("deep.PSD", tools::writePsd(3, 2, {wide, wide, wide}, false, 16));
    gfx::Texture* t = nullptr;
    float size[2];
    // loadImage succeeds although the PSD reader refuses this depth, so that refusal must not end
    // the load.
    ASSERT_TRUE(loadImage(f.engine, t, "deep.PSD", size).ok());
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(size[0], 3.0f);
    EXPECT_EQ(size[1], 2.0f);
    EXPECT_GT(t->GetLevelCount(), 1u);  // made by the generic path (the engine's own makes one level)
    t->Release();
}

}  // namespace
}  // namespace qv
