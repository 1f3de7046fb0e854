// The image room's one table: which reader a name or a signature picks, and what a program without
// the library codecs is told.
#include "base/image/image_room.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace qv::gfx {
namespace {

// A codec service that records what it was asked and decodes a 1 x 1 picture.
class RecordingCodecs final : public ImageCodecs {
public:
    Result decode(CodecFormat format, const std::uint8_t*, std::size_t size, Image& out,
                  std::string* warning) const override {
        asked.push_back(format);
        // Must be read before the picture is filled below, or it would describe this codec's own
        // output. The warning pointer may be null, which counts as empty.
        enteredEmpty = out.bgra.empty() && (!warning || warning->empty());
        out.width = out.height = 1;
        out.bgra = {1, 2, 3, 4};
        return Result::success();
    }
    // Mutable because decode is const in the interface, yet has to leave a record for the tests.
    mutable std::vector<CodecFormat> asked;
    mutable bool enteredEmpty = false;
};

// One library format: the name expected in messages, the start of such a file, and the codec its
// signature must pick.
struct CodecCase {
    const char* name;
    // A string with its length given, since the PNG and PSD signatures and the padding hold bytes
    // that a plain C string would end at or lose.
    std::string bytes;
    CodecFormat format;
};

// Built once on the first call and shared by the tests that walk the table, so the returned
// reference stays valid for the whole run.
const std::vector<CodecCase>& codecCases() {
    static const std::vector<CodecCase> cases = {
        {"PNG", std::string("\x89PNG\r\n\x1a\n", 8) + std::string(16, '\0'), CodecFormat::Png},
        {"JPEG", std::string("\xFF\xD8\xFF\xE0", 4) + std::string(16, '\0'), CodecFormat::Jpeg},
        {"PNM", "P6\n1 1\n255\nabc", CodecFormat::Pnm},
        {"GIF", "GIF89a" + std::string(16, '\0'), CodecFormat::Gif},
        {"HDR", "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n", CodecFormat::Radiance},
        {"PSD", std::string("8BPS\0\1", 6) + std::string(32, '\0'), CodecFormat::Photoshop},
    };
    return cases;
}

// The pointer belongs to the string and is good just as long as the string lives unchanged.
const std::uint8_t* bytesOf(const std::string& s) { return reinterpret_cast<const std::uint8_t*>(s.data()); }

// A null codec service stands for a program without codecs. The signature is still recognised, so
// the message can name the format, and the failure is Unsupported rather than BadFormat: the file
// may be fine.
TEST(ImageRoom, WithoutCodecsALibraryFormatIsUnsupportedAndNamesItsCodec) {
    for (const CodecCase& c : codecCases()) {
        Image im;
        const Result r = decodeImage(nullptr, bytesOf(c.bytes), c.bytes.size(), im);
        EXPECT_FALSE(r) << c.name;
        EXPECT_EQ(r.kind, FailureKind::Unsupported) << c.name;
        EXPECT_EQ(r.message, std::string(c.name) + " pictures need the " + c.name +
                                 " codec, which this program does not have");
        EXPECT_TRUE(im.bgra.empty()) << c.name;
        // Ties the table's names to codecFormatName, so that a renamed format fails here as well
        // as in the message above.
        EXPECT_EQ(std::string(codecFormatName(c.format)), c.name);
    }
}

TEST(ImageRoom, EachSignatureReachesItsCodecWithAnEmptyPicture) {
    for (const CodecCase& c : codecCases()) {
        // A fresh recorder for each case, so that exactly one entry in asked means one call for
        // this file.
        RecordingCodecs codecs;
        Image im;
        im.bgra = {9, 9, 9, 9};  // left over from an earlier picture
        std::string warning = "stale";
        ASSERT_TRUE(decodeImage(&codecs, bytesOf(c.bytes), c.bytes.size(), im, &warning)) << c.name;
        // An assertion, because the next line reads the first entry and must not run on an empty
        // list.
        ASSERT_EQ(codecs.asked.size(), 1u) << c.name;
        EXPECT_EQ(codecs.asked[0], c.format) << c.name;
        EXPECT_TRUE(codecs.enteredEmpty) << c.name;
        EXPECT_EQ(im.width, 1u) << c.name;
    }
}

// The four headers have, in turn, a width of 0, a width of 9000, a largest sample value of 70000
// (the format ends at 65535) and a letter where the width belongs. The codec must not be asked in
// these cases, so the header is checked before the call.
TEST(ImageRoom, ADamagedPnmHeaderIsRefusedBeforeAnyCodec) {
    const std::string cases[] = {"P5\n0 1\n255\n", "P6\n9000 1\n255\n", "P5\n1 1\n70000\n", "P6\nx 1\n255\n"};
    for (const std::string& bytes : cases) {
        RecordingCodecs codecs;
        Image im;
        const Result r = decodeImage(&codecs, bytesOf(bytes), bytes.size(), im);
        EXPECT_FALSE(r) << bytes;
        EXPECT_EQ(r.kind, FailureKind::BadFormat) << bytes;
        EXPECT_TRUE(codecs.asked.empty()) << bytes;
    }
}

TEST(ImageRoom, OurOwnFormatsNeedNoCodec) {
    // An uncompressed 1 x 1 true-colour TGA, blue 1, green 2, red 3.
    std::string tga(18, '\0');
    // In the 18-byte header, byte 2 is the image type, bytes 12 and 14 are the low halves of width
    // and height, and byte 16 is the bits per pixel. The rest may stay zero.
    tga[2] = 2, tga[12] = 1, tga[14] = 1, tga[16] = 24;
    tga += std::string("\x01\x02\x03", 3);
    RecordingCodecs codecs;
    Image im;
    const Result r = decodeImage(&codecs, bytesOf(tga), tga.size(), im);
    ASSERT_TRUE(r) << r.message;
    EXPECT_TRUE(codecs.asked.empty());
    EXPECT_EQ(im.width, 1u);
    // Three bytes came in and four go out: the reader adds alpha. The size is asserted first
    // because the bytes are indexed below.
    ASSERT_EQ(im.bgra.size(), 4u);
    EXPECT_EQ(im.bgra[0], 1);
    EXPECT_EQ(im.bgra[2], 3);
}

TEST(ImageRoom, TheEngineReadersArePickedByExtensionOnly) {
    const struct {
        const char* extension;
        std::optional<ImageReader> reader;
    } cases[] = {{"zki", ImageReader::Zki}, {"ZKI", ImageReader::Zki}, {"psd", ImageReader::EnginePsd},
                 {"PsD", ImageReader::EnginePsd}, {"png", std::nullopt}, {"bmp", std::nullopt},
                 {"zk", std::nullopt}, {"", std::nullopt}};
    // Case does not matter, and the whole extension must match: "zk" finds nothing. For "png" and
    // "bmp" the answer is also empty, which leaves the choice to the signature.
    for (const auto& c : cases) EXPECT_EQ(readerForExtension(c.extension), c.reader) << c.extension;
    // A PSD file's signature leads to the general Photoshop decoder, never to the engine's own reader.
    const std::string psd = std::string("8BPS\0\1", 6) + std::string(32, '\0');
    EXPECT_EQ(readerForSignature(bytesOf(psd), psd.size()), ImageReader::Photoshop);
    const std::string zkiHeader(16, '\0');
    EXPECT_NE(readerForSignature(bytesOf(zkiHeader), zkiHeader.size()), ImageReader::Zki);
}

}  // namespace
}  // namespace qv::gfx
