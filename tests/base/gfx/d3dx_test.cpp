/*
 * Checks image decoding, texture creation with colour key and mip chain, and the matrix functions.
 * Small BMP and DDS files are built in memory, then decoded into an Image or loaded into a texture
 * on a RecordingDevice, whose texels are read back through a lock. One test draws through the GL
 * fixture and looks at the resulting pixels. Colours are 32-bit ARGB numbers, which lie in
 * little-endian memory as B, G, R, A, so four bytes can be copied straight into a Color.
 */
#include "base/gfx/d3dx.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "tests/platform/gfx/gl_fixture.h"
#include "base/image/dds_reader.h"
#include "base/image/image_room.h"
#include "platform/image/library_codecs.h"
#include "base/gfx/recording_device.h"

using namespace qv;
using namespace qv::gfx;

namespace {

// Appends the low 16 bits, low byte first, and drops the rest. put32 builds on this, so 0x31545844
// is stored as 44 58 54 31, the letters DXT1.
void put16(std::vector<std::uint8_t>& b, std::uint32_t v) {
    b.push_back(std::uint8_t(v));
    b.push_back(std::uint8_t(v >> 8));
}
void put32(std::vector<std::uint8_t>& b, std::uint32_t v) {
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}

// A 24-bit BMP of ARGB colours given top row first (alpha ignored: BMP has none).
std::vector<std::uint8_t> bmp(int w, int h, const std::vector<Color>& px) {
    // BMP rows are padded to a multiple of 4 bytes: 3 pixels take 9 bytes and are stored in 12.
    const int rowBytes = (w * 3 + 3) & ~3;
    std::vector<std::uint8_t> b = {'B', 'M'};
    // The pixels start at 54, after a file header of 14 bytes and an info header of 40. A 3 x 2
    // image gives 54 + 12 * 2 = 78 bytes.
    put32(b, std::uint32_t(54 + rowBytes * h));
    put32(b, 0);
    put32(b, 54);
    put32(b, 40);
    put32(b, std::uint32_t(w));
    put32(b, std::uint32_t(h));
    put16(b, 1);
    put16(b, 24);
    // The last 24 bytes of the info header: no compression, and sizes, resolutions and colour
    // counts left at 0.
    for (int i = 0; i < 6; ++i) put32(b, 0);
    // A positive height means that the bottom row is stored first, so the rows given top first are
    // written in reverse.
    for (int y = h - 1; y >= 0; --y) {
        for (int x = 0; x < w; ++x) {
            const Color c = px[std::size_t(y * w + x)];
            b.push_back(std::uint8_t(c));
            b.push_back(std::uint8_t(c >> 8));
            b.push_back(std::uint8_t(c >> 16));
        }
        for (int pad = w * 3; pad < rowBytes; ++pad) b.push_back(0);
    }
    return b;
}

// Builds the 4 letters and the 124-byte header, 128 bytes in all; the caller appends the pixel
// data. The tests pass flags 0x4 with a four-letter code, 0x40 with colour masks, and 0x41 when
// there is an alpha mask too.
std::vector<std::uint8_t> ddsHeader(std::uint32_t w, std::uint32_t h, std::uint32_t pfFlags, std::uint32_t fourCc,
                                    std::uint32_t bits, std::uint32_t r, std::uint32_t g, std::uint32_t bl,
                                    std::uint32_t a) {
    std::vector<std::uint8_t> d = {'D', 'D', 'S', ' '};
    put32(d, 124);
    put32(d, 0x1007);
    // DDS stores the height before the width, the reverse of this function's parameters.
    put32(d, h);
    put32(d, w);
    for (int i = 0; i < 3; ++i) put32(d, 0);  // pitch, depth, mip count
    for (int i = 0; i < 11; ++i) put32(d, 0);
    put32(d, 32);
    put32(d, pfFlags);
    put32(d, fourCc);
    put32(d, bits);
    put32(d, r);
    put32(d, g);
    put32(d, bl);
    put32(d, a);
    for (int i = 0; i < 5; ++i) put32(d, 0);
    return d;
}

// Reads one texel through a lock. Rows are stepped by the pitch, which may be larger than the
// width times 4. A failed lock gives 0xDEADBEEF, a colour no test expects, so it shows up as a
// mismatch.
Color texel(Texture& t, std::uint32_t level, std::uint32_t x, std::uint32_t y) {
    LockedRect r;
    if (!t.LockRect(level, r)) return 0xDEADBEEF;
    Color c;
    std::memcpy(&c, static_cast<std::uint8_t*>(r.bits) + std::size_t(y) * r.pitch + x * 4, 4);
    t.UnlockRect(level);
    return c;
}

// Image rows lie close together without padding, so the offset follows from the width alone.
// Coordinates are not checked, so the decode must have succeeded first.
Color pixel(const Image& im, std::uint32_t x, std::uint32_t y) {
    Color c;
    std::memcpy(&c, &im.bgra[(std::size_t(y) * im.width + x) * 4], 4);
    return c;
}

TEST(ImageDecode, BmpToBgraTopRowFirst) {
    // The file holds the bottom row first, yet the fourth colour must come out at (0, 1). The
    // expected alpha of 0xFF is the decoder's own, as the file has none.
    const auto file = bmp(3, 2, {0xFF112233, 0xFF445566, 0xFF778899, 0xFFAABBCC, 0xFF000000, 0xFFFFFFFF});
    Image im;
    ASSERT_TRUE(decodeImage(nullptr, file.data(), file.size(), im));  // our own reader: no codec needed
    EXPECT_EQ(im.width, 3u);
    EXPECT_EQ(im.height, 2u);
    EXPECT_EQ(pixel(im, 0, 0), 0xFF112233u);
    EXPECT_EQ(pixel(im, 2, 0), 0xFF778899u);
    EXPECT_EQ(pixel(im, 0, 1), 0xFFAABBCCu);
}

TEST(ImageDecode, BadFilesAreRefused) {
    auto file = bmp(4, 4, std::vector<Color>(16, 0xFF00FF00));
    std::vector<std::uint8_t> huge = file;
    // Bytes 18 to 21 hold the width, low byte first. At 4 bytes a pixel, one row of this width is
    // 2^32 bytes, which a 32-bit size would hold as 0, so the file must be refused before such a
    // size is used.
    huge[18] = 0x00;  // width 0x40000000 x 4
    huge[21] = 0x40;
    const std::vector<std::uint8_t> garbage = {1, 2, 3, 4, 5, 6, 7, 8};
    // 30 bytes end inside the info header, which runs to byte 54.
    const std::vector<std::uint8_t> truncated(file.begin(), file.begin() + 30);
    const struct { const char* name; const std::vector<std::uint8_t>* bytes; } cases[] = {
        {"garbage", &garbage}, {"truncated", &truncated}, {"oversized", &huge}};
    for (const auto& c : cases) {
        Image im;
        const Result r = decodeImage(nullptr, c.bytes->data(), c.bytes->size(), im);
        EXPECT_FALSE(r) << c.name;
        EXPECT_FALSE(r.message.empty()) << c.name;
        // A refused file leaves no pixels behind for a caller to use by mistake.
        EXPECT_TRUE(im.bgra.empty()) << c.name;
    }
    Image im;
    const LibraryImageCodecs codecs;
    EXPECT_FALSE(decodeImage(&codecs, nullptr, 0, im));
    EXPECT_FALSE(readImageFile(&codecs, "/nonexistent/dir/none.png", im));
}

TEST(ImageDecode, SixteenBitImagesNarrowToEightBits) {
    // A grey PGM of 2 x 1 with 16-bit samples, big-endian: 0x1234 and 0xFF00.
    const std::string header = "P5\n2 1\n65535\n";
    std::vector<std::uint8_t> file(header.begin(), header.end());
    for (std::uint8_t b : {0x12, 0x34, 0xFF, 0x00}) file.push_back(b);
    Image im;
    const LibraryImageCodecs codecs;
    ASSERT_TRUE(decodeImage(&codecs, file.data(), file.size(), im));
    ASSERT_EQ(im.width, 2u);
    ASSERT_EQ(im.bgra.size(), 8u);
    EXPECT_EQ(pixel(im, 0, 0), 0xFF121212u);
    // The high byte is kept: scaling 0xFF00 by 255 / 65535 would give 254, not 255. The one grey
    // sample fills all three colours.
    EXPECT_EQ(pixel(im, 1, 0), 0xFFFFFFFFu);
}

TEST(DdsReader, Dxt1BlockDecodes) {
    auto d = ddsHeader(4, 4, 0x4, 0x31545844 /* DXT1 */, 0, 0, 0, 0, 0);
    // c0 = pure red (0xF800) > c1 = pure blue (0x001F): four-colour mode. Row 0 indices 0,1,2,3.
    const std::uint8_t block[8] = {0x00, 0xF8, 0x1F, 0x00, 0xE4, 0x00, 0x00, 0x00};
    // The two colours are 16-bit values, low byte first. Each texel then has two index bits,
    // lowest first: 0xE4 is 11 10 01 00, which reads as 0, 1, 2, 3 from the left.
    d.insert(d.end(), block, block + 8);
    Image im;
    ASSERT_TRUE(readDds(d.data(), d.size(), im));
    EXPECT_EQ(pixel(im, 0, 0), 0xFFFF0000u);
    EXPECT_EQ(pixel(im, 1, 0), 0xFF0000FFu);
    EXPECT_EQ(pixel(im, 2, 0), 0xFFAA0055u);  // 2/3 red + 1/3 blue
    EXPECT_EQ(pixel(im, 3, 0), 0xFF5500AAu);
    EXPECT_EQ(pixel(im, 0, 1), 0xFFFF0000u);  // index 0 elsewhere
}

TEST(DdsReader, Dxt1TransparentModeAndDxt5Alpha) {
    auto d1 = ddsHeader(4, 4, 0x4, 0x31545844, 0, 0, 0, 0, 0);
    // c0 < c1: three colours and transparent black at index 3.
    const std::uint8_t b1[8] = {0x1F, 0x00, 0x00, 0xF8, 0x03, 0x00, 0x00, 0x00};
    // Here c0 is blue and c1 red. The index byte 0x03 gives texel 0 index 3 and texel 1 index 0,
    // so the second texel is blue.
    d1.insert(d1.end(), b1, b1 + 8);
    Image im;
    ASSERT_TRUE(readDds(d1.data(), d1.size(), im));
    EXPECT_EQ(pixel(im, 0, 0), 0x00000000u);
    EXPECT_EQ(pixel(im, 1, 0), 0xFF0000FFu);

    auto d5 = ddsHeader(4, 4, 0x4, 0x35545844 /* DXT5 */, 0, 0, 0, 0, 0);
    // Alpha 255 and 0 with eight steps; texel 0 index 1 (= 0), texel 1 index 2 (= 219). Colour white.
    const std::uint8_t b5[16] = {255, 0, 0x11, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0};
    // Alpha indices take three bits each, lowest first: 0x11 is 00 010 001, so texel 0 has index
    // 1, texel 1 has index 2, and texel 2 has index 0, which is alpha 255.
    d5.insert(d5.end(), b5, b5 + 16);
    ASSERT_TRUE(readDds(d5.data(), d5.size(), im));
    // The texel is fully transparent but keeps its white, unlike the transparent black of DXT1.
    EXPECT_EQ(pixel(im, 0, 0), 0x00FFFFFFu);
    EXPECT_EQ(pixel(im, 1, 0), 0xDBFFFFFFu);  // (6 x 255 + 1 x 0 + 3) / 7 = 219
    EXPECT_EQ(pixel(im, 2, 0), 0xFFFFFFFFu);
}

TEST(DdsReader, UncompressedMasksAndBadFiles) {
    // 16-bit R5G6B5, 2 x 1.
    auto d = ddsHeader(2, 1, 0x40, 0, 16, 0xF800, 0x07E0, 0x001F, 0);
    put16(d, 0xF800);
    put16(d, 0x07E0);
    Image im;
    ASSERT_TRUE(readDds(d.data(), d.size(), im));
    // The 5 red bits, all set, must widen to 255 and not stop at 248. Without an alpha mask the
    // pixel is opaque.
    EXPECT_EQ(pixel(im, 0, 0), 0xFFFF0000u);
    EXPECT_EQ(pixel(im, 1, 0), 0xFF00FF00u);
    // 32-bit A8R8G8B8.
    auto d32 = ddsHeader(1, 1, 0x41, 0, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000);
    put32(d32, 0x80102030);
    ASSERT_TRUE(readDds(d32.data(), d32.size(), im));
    EXPECT_EQ(pixel(im, 0, 0), 0x80102030u);

    auto cut = d;
    cut.pop_back();
    // No pixel data follows this header or the DX10 one, yet neither may be reported as Truncated:
    // the size and the format are judged before the data is missed.
    auto big = ddsHeader(100000, 1, 0x40, 0, 32, 0xFF0000, 0xFF00, 0xFF, 0);
    auto dx10 = ddsHeader(4, 4, 0x4, 0x30315844 /* DX10 */, 0, 0, 0, 0, 0);
    // 100 bytes of the 128, so the header itself is incomplete.
    const std::vector<std::uint8_t> header(d.begin(), d.begin() + 100);
    const struct {
        const char* name;
        const std::vector<std::uint8_t>* bytes;
        FailureKind kind;
    } bads[] = {
        {"cut", &cut, FailureKind::Truncated},
        {"big", &big, FailureKind::TooLarge},
        {"dx10", &dx10, FailureKind::Unsupported},
        {"header", &header, FailureKind::Truncated},
    };
    for (const auto& bad : bads) {
        const Result read = readDds(bad.bytes->data(), bad.bytes->size(), im);
        EXPECT_EQ(read.kind, bad.kind) << bad.name << ": " << read.message;
        EXPECT_FALSE(read.message.empty()) << bad.name;
    }
}

TEST(D3dxTexture, ColourKeyPowerOfTwoAndMipChain) {
    RecordingDevice dev;
    // 3 x 5, opaque black in the top-left and bottom-right corners.
    std::vector<Color> px(15, 0xFF808080);
    px[0] = 0xFF000000;
    px[14] = 0xFF000000;
    px[1] = 0xFF010000;  // nearly black stays
    const auto file = bmp(3, 5, px);
    ImageInfo info;
    Texture* t = CreateTextureFromFileInMemoryEx(dev, nullptr, file.data(), file.size(), colorKeyedOptions(), &info);
    ASSERT_NE(t, nullptr);
    // The info gives the size in the file, not the 4 x 8 of the texture made from it.
    EXPECT_EQ(info.width, 3u);
    EXPECT_EQ(info.height, 5u);
    SurfaceDesc d;
    ASSERT_TRUE(t->GetLevelDesc(0, d));
    EXPECT_EQ(d.width, 4u);
    EXPECT_EQ(d.height, 8u);
    EXPECT_EQ(d.format, Format::A8R8G8B8);
    EXPECT_EQ(t->GetLevelCount(), 4u);  // 4x8, 2x4, 1x2, 1x1
    // Texel (x, y) of 4 x 8 takes source (x * 3 / 4, y * 5 / 8).
    EXPECT_EQ(texel(*t, 0, 0, 0), 0x00000000u);
    EXPECT_EQ(texel(*t, 0, 1, 0), 0x00000000u);  // source (0, 0)
    EXPECT_EQ(texel(*t, 0, 2, 0), 0xFF010000u);  // source (1, 0)
    EXPECT_EQ(texel(*t, 0, 3, 7), 0x00000000u);  // source (2, 4)
    EXPECT_EQ(texel(*t, 0, 3, 0), 0xFF808080u);
    // Source row 1 * 5 / 8 is 0, so all four level 0 texels under this one come from the keyed
    // corner, and the smaller level must stay transparent there.
    EXPECT_EQ(texel(*t, 1, 0, 0), 0x00000000u);  // level 1 (0, 0) from source (0, 0)
    EXPECT_EQ(texel(*t, 1, 1, 1), 0xFF808080u);
    // The texture is released before t is used for the next one, or this reference would be lost.
    t->Release();

    TextureLoadOptions keep;
    // Keeps the file's own 3 x 5 instead of rounding up to powers of two.
    keep.width = keep.height = kDefaultNonPow2;
    keep.mipLevels = 1;
    t = CreateTextureFromFileInMemoryEx(dev, nullptr, file.data(), file.size(), keep, &info);
    ASSERT_NE(t, nullptr);
    ASSERT_TRUE(t->GetLevelDesc(0, d));
    EXPECT_EQ(d.width, 3u);
    EXPECT_EQ(t->GetLevelCount(), 1u);
    EXPECT_EQ(texel(*t, 0, 0, 0), 0xFF000000u);  // no key asked
    t->Release();
    EXPECT_EQ(CreateTextureFromFileEx(dev, nullptr, "/nonexistent/none.bmp", colorKeyedOptions()), nullptr);
}

TEST(D3dxTexture, RoundUpToPowerOfTwo) {
    const std::uint32_t cases[][2] = {{1, 1}, {2, 2}, {3, 4}, {300, 512}, {512, 512}, {600, 1024}, {1025, 2048}};
    for (const auto& c : cases) EXPECT_EQ(roundUpToPowerOfTwo(c[0]), c[1]) << c[0];
}

using GlColourKey = qv::gfx::testing::GlTest;

// Follows the colour key through to drawing: keyed texels have alpha 0, fail the test "alpha >=
// 1", and leave the background visible.
TEST_F(GlColourKey, KeyedTexelsFailTheAlphaTest) {
    // Left column black (keyed out), right column red.
    const auto file = bmp(2, 2, {0xFF000000, 0xFFFF0000, 0xFF000000, 0xFFFF0000});
    Texture* t = CreateTextureFromFileInMemoryEx(*dev, nullptr, file.data(), file.size(), colorKeyedOptions());
    ASSERT_NE(t, nullptr);
    // The background is blue, so a rejected texel cannot be confused with one drawn in black.
    dev->Clear(ClearTarget, argb(255, 0, 0, 255), 1, 0);
    dev->SetTexture(0, t);
    dev->SetRenderState(RenderState::AlphaTestEnable, 1);
    dev->SetRenderState(RenderState::AlphaRef, 1);
    dev->SetRenderState(RenderState::AlphaFunc, CmpGreaterEqual);
    // The field order must match the FVF flags set below: position with rhw, then colour, then one
    // pair of texture coordinates. Its size is passed as the stride.
    struct V { float x, y, z, rhw; Color c; float u, v; };
    const Color w = 0xFFFFFFFF;
    // With rhw the positions are already in screen pixels, so this fan of two triangles covers 64
    // x 64 pixels.
    const V q[4] = {{0, 0, 0, 1, w, 0, 0}, {64, 0, 0, 1, w, 1, 0}, {64, 64, 0, 1, w, 1, 1}, {0, 64, 0, 1, w, 0, 1}};
    dev->SetFVF(FvfXyzrhw | FvfDiffuse | FvfTex1);
    dev->DrawPrimitiveUP(PrimitiveType::TriangleFan, 2, q, sizeof(V));
    // The stage lets go of the texture before the test gives up its own reference.
    dev->SetTexture(0, nullptr);
    t->Release();
    finish();
    // The two texture columns meet at x = 32, so 10 lies well inside the keyed one and 54 well
    // inside the red one.
    EXPECT_TRUE(near(10, 32, {0, 0, 255}, 0));
    EXPECT_TRUE(near(54, 32, {255, 0, 0}, 0));
}

// Element i is row i / 4, column i % 4. With row vectors, a translation sits in the last row,
// elements 12 to 14.
void expectMatrix(const Matrix& m, const float (&e)[16], float tol = 1e-5f) {
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(m.m[i], e[i], tol) << "element " << i / 4 << "," << i % 4;
}

TEST(D3dxMath, KnownMatrices) {
    // Eye on -z looking at the origin: no rotation, the world moves 5 forward.
    expectMatrix(MatrixLookAtLH({0, 0, -5}, {0, 0, 0}, {0, 1, 0}), {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 5, 1});
    // Looking down +x: camera x axis is world -z... (up x z) = (0,1,0) x (1,0,0) = (0,0,-1).
    expectMatrix(MatrixLookAtLH({0, 0, 0}, {1, 0, 0}, {0, 1, 0}), {0, 0, 1, 0, 0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 0, 1});
    // The device projection: fov pi/4, 4:3, near 1, far 65000.
    const float cot = 1.0f / std::tan(3.14159265f / 8);
    const Matrix p = MatrixPerspectiveFovLH(3.14159265f / 4, 640.0f / 480.0f, 1.0f, 65000.0f);
    // Depth runs from 0 at the near plane to 1 at the far one. For z = 1 the two terms cancel; for
    // z = 65000 they give 65000, and dividing by w, which is z, makes 1.
    expectMatrix(p, {cot * 0.75f, 0, 0, 0, 0, cot, 0, 0, 0, 0, 65000.0f / 64999.0f, 1, 0, 0, -65000.0f / 64999.0f, 0});
    // Floats just above 1 are about 1.2e-7 apart, so this tolerance accepts only the very same
    // float.
    EXPECT_NEAR(p.m[10], 1.0000154f, 1e-7f);
    // A view 2 wide and 4 high at distance 1 gives 2 * 1 / 2 = 1 and 2 * 1 / 4 = 0.5, and the
    // depth scale is 11 / (11 - 1) = 1.1.
    expectMatrix(MatrixPerspectiveLH(2, 4, 1, 11), {1, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 1.1f, 1, 0, 0, -1.1f, 0});
    expectMatrix(MatrixScaling(2, 3, 4), {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 0, 0, 0, 1});
    expectMatrix(MatrixTranslation(1, 2, 3), {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1});
}

// The vector stands left of the matrix, so the first factor of a product acts first. Scaling (1,
// 1, 1) by 2 and then moving it gives (3, 4, 5); the other order would give (4, 6, 8).
TEST(D3dxMath, RotationsAndProductsActOnRowVectors) {
    const float half = 3.14159265f / 2;
    const struct { Matrix m; Vec4 in, out; } cases[] = {
        {MatrixRotationX(half), {0, 1, 0, 1}, {0, 0, 1, 1}},   // y turns toward z
        {MatrixRotationY(half), {0, 0, 1, 1}, {1, 0, 0, 1}},   // z turns toward x
        {MatrixRotationZ(half), {1, 0, 0, 1}, {0, 1, 0, 1}},   // x turns toward y
        // Translate first, then scale: (0,0,0) -> (1,2,3) -> (2,4,6).
        {MatrixMultiply(MatrixTranslation(1, 2, 3), MatrixScaling(2, 2, 2)), {0, 0, 0, 1}, {2, 4, 6, 1}},
        {MatrixMultiply(MatrixScaling(2, 2, 2), MatrixTranslation(1, 2, 3)), {1, 1, 1, 1}, {3, 4, 5, 1}},
        {MatrixTranslation(5, 5, 5), {1, 1, 1, 0}, {1, 1, 1, 0}},  // directions do not move
    };
    for (const auto& c : cases) {
        const Vec4 r = Vec4Transform(c.in, c.m);
        EXPECT_NEAR(r.x, c.out.x, 1e-6f);
        EXPECT_NEAR(r.y, c.out.y, 1e-6f);
        EXPECT_NEAR(r.z, c.out.z, 1e-6f);
        EXPECT_NEAR(r.w, c.out.w, 1e-6f);
    }
}

TEST(D3dxMath, InverseAndNormalize) {
    // Unequal scales, a rotation and a move together: an inverse that only transposed the rotation
    // part would fail here.
    const Matrix m = MatrixMultiply(MatrixMultiply(MatrixScaling(2, 3, 4), MatrixRotationY(0.7f)), MatrixTranslation(1, -2, 5));
    Matrix inv;
    ASSERT_TRUE(MatrixInverse(m, inv));
    const Matrix id = MatrixMultiply(m, inv);
    expectMatrix(id, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
    // A scale of 0 flattens one axis and makes the determinant 0, so there is no inverse and the
    // function must say so.
    EXPECT_FALSE(MatrixInverse(MatrixScaling(1, 0, 1), inv));
    const Vec3 n = Vec3Normalize({3, 0, 4});
    EXPECT_NEAR(n.x, 0.6f, 1e-6f);
    EXPECT_NEAR(n.z, 0.8f, 1e-6f);
    const Vec3 z = Vec3Normalize({0, 0, 0});
    // Dividing by a length of 0 would give NaN, which makes the sum NaN and fails the comparison.
    EXPECT_EQ(z.x + z.y + z.z, 0.0f);
}

}  // namespace
