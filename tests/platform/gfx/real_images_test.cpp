// Images written by other people's tools: every image row of the shared manifest decodes at the size
// its note measured, or is refused with a reason, as the row says.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/real_data.h"
#include "base/gfx/d3dx.h"
#include "base/image/image_room.h"
#include "platform/image/library_codecs.h"
#include "base/gfx/recording_device.h"
#include "base/fs/path_resolver.h"

namespace qv::gfx {
namespace {

struct Row {
    std::string format, path, expect, note;
};

std::vector<Row> imageRows() {
    std::ifstream in(qv::test::realDataDir() + "/MANIFEST.tsv");
    std::vector<Row> rows;
    std::string line;
    while (std::getline(in, line)) {
        std::vector<std::string> fields;
        std::stringstream ss(line);
        std::string f;
        while (std::getline(ss, f, '\t')) fields.push_back(f);
        if (fields.size() >= 10 && fields[1].rfind("image/", 0) == 0) rows.push_back({fields[0], fields[1], fields[2], fields[9]});
    }
    return rows;
}

std::string readAll(const std::string& path) {
    std::string bytes;
    EXPECT_TRUE(readContentFile(path, bytes)) << path;
    return bytes;
}

TEST(RealImages, EveryRowDecodesOrIsRefusedAsTheManifestSays) {
    QV_NEEDS_REAL_DATA();
    const auto rows = imageRows();
    ASSERT_GE(rows.size(), 200u) << "the manifest lists too few images in " << qv::test::realDataDir();
    const std::regex sizeInNote(R"((\d+)x(\d+))");
    const LibraryImageCodecs codecs;
    for (const Row& row : rows) {
        const std::string bytes = readAll(qv::test::realDataDir() + "/" + row.path);
        Image im;
        const Result r = decodeImage(&codecs, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), im);
        if (row.expect == "texture") {
            ASSERT_TRUE(r) << row.path << ": " << r.message;
            // The last size in the note is what a tool measured; JPEG sampling factors ("=2x2,1x1") are not sizes.
            std::smatch m;
            for (auto it = std::sregex_iterator(row.note.begin(), row.note.end(), sizeInNote); it != std::sregex_iterator(); ++it) {
                const auto at = it->position(0);
                if (at == 0 || (row.note[at - 1] != '=' && row.note[at - 1] != ',')) m = *it;
            }
            ASSERT_FALSE(m.empty()) << row.path;
            EXPECT_EQ(im.width, std::stoul(m[1])) << row.path;
            EXPECT_EQ(im.height, std::stoul(m[2])) << row.path;
            EXPECT_EQ(im.bgra.size(), std::size_t(im.width) * im.height * 4) << row.path;
        } else {
            ASSERT_EQ(row.expect, "reject-image") << row.path;
            EXPECT_FALSE(r) << row.path;
            EXPECT_FALSE(r.message.empty()) << row.path;
            EXPECT_TRUE(im.bgra.empty()) << row.path;
        }
    }
}

}  // namespace
}  // namespace qv::gfx

namespace qv::gfx {
namespace {

Image decodeReal(const std::string& path) {
    const std::string bytes = readAll(qv::test::realDataDir() + "/image/" + path);
    Image im;
    const LibraryImageCodecs codecs;
    const Result r = decodeImage(&codecs, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), im);
    EXPECT_TRUE(r) << path << ": " << r.message;
    return im;
}

// Mean absolute difference per channel of two same-sized images, the second read through `map`.
template <class Map>
double meanDifference(const Image& a, const Image& b, Map map) {
    double sum = 0;
    for (std::uint32_t y = 0; y < a.height; ++y)
        for (std::uint32_t x = 0; x < a.width; ++x) {
            const auto [bx, by] = map(x, y);
            for (int c = 0; c < 4; ++c)
                sum += std::abs(int(a.bgra[(std::size_t(y) * a.width + x) * 4 + c]) -
                                int(b.bgra[(std::size_t(by) * b.width + bx) * 4 + c]));
        }
    return sum / (double(a.width) * a.height * 4);
}

// The suites store one picture in many layouts (palette or true colour, raw or run-length, rows up or
// down, every header version, interlaced or not): each layout must give the same pixels.
TEST(RealImages, OnePictureInEveryLayoutDecodesToTheSamePixels) {
    QV_NEEDS_REAL_DATA();
    const std::vector<std::vector<std::string>> groups = {
        {"bmpsuite/g/pal8.bmp", "bmpsuite/g/pal8rle.bmp", "bmpsuite/g/pal8topdown.bmp", "bmpsuite/g/pal8v5.bmp",
         "bmpsuite/q/pal8os2sp.bmp", "bmpsuite/q/pal8offs.bmp", "bmpsuite/q/pal8os2v2.bmp",
         "bmpsuite/q/pal8oversizepal.bmp"},
        {"bmpsuite/g/pal4.bmp", "bmpsuite/g/pal4rle.bmp"},
        {"bmpsuite/g/rgb24.bmp", "bmpsuite/g/rgb32.bmp", "bmpsuite/g/rgb32bf.bmp", "bmpsuite/q/rgb32bf-xbgr.bmp",
         "bmpsuite/q/rgb24lprof.bmp"},
        {"pngsuite/basn0g08.png", "pngsuite/basi0g08.png"},
        {"pngsuite/basn3p08.png", "pngsuite/basi3p08.png"},
        {"pngsuite/basn6a08.png", "pngsuite/basi6a08.png"},
        {"pngsuite/basn4a16.png", "pngsuite/basi4a16.png"},
        {"pillow/tga/200x32_l_bl_raw.tga", "pillow/tga/200x32_l_tl_raw.tga", "pillow/tga/200x32_l_tl_rle.tga"},
        {"pillow/tga/200x32_p_bl_raw.tga", "pillow/tga/200x32_p_bl_rle.tga", "pillow/tga/200x32_p_tl_rle.tga"},
        {"pillow/tga/200x32_rgb_bl_raw.tga", "pillow/tga/200x32_rgb_tl_raw.tga", "pillow/tga/200x32_rgb_tl_rle.tga"},
        {"pillow/tga/1x1_l_bl_raw.tga", "pillow/tga/1x1_l_bl_rle.tga", "pillow/tga/1x1_l_tl_rle.tga"},
    };
    for (const auto& group : groups) {
        const Image first = decodeReal(group[0]);
        ASSERT_FALSE(first.bgra.empty()) << group[0];
        for (std::size_t i = 1; i < group.size(); ++i) {
            const Image other = decodeReal(group[i]);
            EXPECT_EQ(other.width, first.width) << group[i];
            EXPECT_TRUE(other.bgra == first.bgra) << group[i] << " differs from " << group[0];
        }
    }
}

// These pairs hold the same stored pixels under opposite origins (bottom-left and top-right, top-left
// and bottom-right): each decodes as the other turned half a circle.
TEST(RealImages, TgaOriginsTurnTheStoredPixels) {
    QV_NEEDS_REAL_DATA();
    const std::pair<const char*, const char*> pairs[] = {
        {"pillow/tga/rgb32rle.tga", "pillow/tga/rgb32rle_top_right.tga"},
        {"image-rs/tga/top_left.tga", "image-rs/tga/bottom_right.tga"}};
    for (const auto& [a, b] : pairs) {
        const Image one = decodeReal(a), other = decodeReal(b);
        ASSERT_EQ(one.width, other.width);
        ASSERT_EQ(one.height, other.height);
        const auto turned = [&](std::uint32_t x, std::uint32_t y) { return std::pair{one.width - 1 - x, one.height - 1 - y}; };
        EXPECT_EQ(meanDifference(one, other, turned), 0.0) << a;
        EXPECT_GT(meanDifference(one, other, [](std::uint32_t x, std::uint32_t y) { return std::pair{x, y}; }), 1.0) << a;
    }
}

// Uncompressed files read here byte by byte: B G R from the bottom row up (BMP rows padded to 4 bytes).
TEST(RealImages, RawPixelsMatchTheFileBytes) {
    QV_NEEDS_REAL_DATA();
    struct Case {
        const char* path;
        std::size_t pixelOffset;
        bool bottomUp;
        std::size_t rowBytes;
    };
    const Case cases[] = {{"bmpsuite/g/rgb24.bmp", 0, true, (127 * 3 + 3) & ~3u},
                          {"pillow/tga/200x32_rgb_bl_raw.tga", 18, true, 200 * 3}};
    for (const Case& c : cases) {
        const std::string bytes = readAll(qv::test::realDataDir() + "/image/" + c.path);
        const Image im = decodeReal(c.path);
        ASSERT_FALSE(im.bgra.empty());
        std::size_t offset = c.pixelOffset;
        if (offset == 0) offset = std::size_t(std::uint8_t(bytes[10])) | std::size_t(std::uint8_t(bytes[11])) << 8;
        for (std::uint32_t y = 0; y < im.height; y += 7)
            for (std::uint32_t x = 0; x < im.width; x += 5) {
                const std::size_t fileRow = c.bottomUp ? im.height - 1 - y : y;
                const std::uint8_t* p = reinterpret_cast<const std::uint8_t*>(bytes.data()) + offset + fileRow * c.rowBytes + x * 3;
                const std::uint8_t* q = &im.bgra[(std::size_t(y) * im.width + x) * 4];
                ASSERT_EQ(q[0], p[0]) << c.path << " " << x << "," << y;
                ASSERT_EQ(q[1], p[1]) << c.path << " " << x << "," << y;
                ASSERT_EQ(q[2], p[2]) << c.path << " " << x << "," << y;
                ASSERT_EQ(q[3], 255) << c.path;
            }
    }
}

// JPEGs are decoded as stored: a file whose EXIF says "rotate 180" holds the picture upside down. The
// same picture in CMYK (Adobe's inverted inks) comes out near the RGB one; a grey file has equal channels.
TEST(RealImages, JpegPixelsAreAsStored) {
    QV_NEEDS_REAL_DATA();
    const Image upright = decodeReal("pillow/jpeg/hopper.jpg");
    const Image turned = decodeReal("pillow/jpeg/hopper_orientation_3.jpg");
    ASSERT_EQ(turned.width, upright.width);
    const auto rotated = [&](std::uint32_t x, std::uint32_t y) {
        return std::pair{upright.width - 1 - x, upright.height - 1 - y};
    };
    const auto same = [](std::uint32_t x, std::uint32_t y) { return std::pair{x, y}; };
    EXPECT_LT(meanDifference(turned, upright, rotated), 6.0);
    EXPECT_GT(meanDifference(turned, upright, same), 20.0);

    const Image rgb = decodeReal("pillow/jpeg/pil_sample_rgb.jpg");
    const Image cmyk = decodeReal("pillow/jpeg/pil_sample_cmyk.jpg");
    ASSERT_EQ(cmyk.width, rgb.width);
    EXPECT_LT(meanDifference(cmyk, rgb, same), 12.0);

    const Image grey = decodeReal("pillow/jpeg/hopper_gray.jpg");
    for (std::size_t i = 0; i < grey.bgra.size(); i += 4) {
        ASSERT_EQ(grey.bgra[i], grey.bgra[i + 1]);
        ASSERT_EQ(grey.bgra[i], grey.bgra[i + 2]);
        ASSERT_EQ(grey.bgra[i + 3], 255);
    }
}

// A JPEG cut short keeps what is present, and the texture loader hands on what libjpeg said about it;
// a refused file gives no texture and its reason.
TEST(RealImages, PartialAndRefusedFilesSayWhatHappened) {
    QV_NEEDS_REAL_DATA();
    const std::string cut = readAll(qv::test::realDataDir() + "/image/pillow/jpeg/truncated_jpeg.jpg");
    RecordingDevice device;
    const LibraryImageCodecs codecs;
    Result failure = Result::failure(FailureKind::BadFormat, "not set");
    Texture* t = CreateTextureFromFileInMemoryEx(device, &codecs, reinterpret_cast<const std::uint8_t*>(cut.data()),
                                                 cut.size(), colorKeyedOptions(), nullptr, &failure);
    ASSERT_NE(t, nullptr);
    t->Release();
    EXPECT_TRUE(failure);
    EXPECT_NE(failure.message.find("Premature end of JPEG file"), std::string::npos) << failure.message;

    const std::string refused = readAll(qv::test::realDataDir() + "/image/jpeg-decoder/missing-sos.jpg");
    t = CreateTextureFromFileInMemoryEx(device, &codecs, reinterpret_cast<const std::uint8_t*>(refused.data()),
                                        refused.size(), colorKeyedOptions(), nullptr, &failure);
    EXPECT_EQ(t, nullptr);
    EXPECT_FALSE(failure);
    EXPECT_NE(failure.message.find("missing SOS marker"), std::string::npos) << failure.message;
}

}  // namespace
}  // namespace qv::gfx
