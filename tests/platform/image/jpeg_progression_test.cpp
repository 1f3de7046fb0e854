// Progressive JPEGs with scans missing: a component without its DC scan has nothing to show and the file
// is refused; one whose DC is there but whose AC refinement comes without the AC's first scan (a file cut
// or damaged after its DC scans) decodes to what is present, with libjpeg's warning.
#include <gtest/gtest.h>

// jpeglib.h needs size_t and FILE declared first.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "platform/image/jpeg_decoder.h"

namespace qv::gfx {
namespace {

constexpr int kSide = 32;

// A picture with colour in every part: red across, blue down, green along the diagonal.
std::vector<std::uint8_t> colourfulRgb() {
    std::vector<std::uint8_t> rgb;
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
            rgb.insert(rgb.end(), {std::uint8_t(x * 8), std::uint8_t((x + y) * 4), std::uint8_t(y * 8)});
    return rgb;
}

// libjpeg's own progressive script over YCbCr: DC of all, Y 1-5, Cr, Cb, Y 6-63, Y refined, DC refined,
// Cr, Cb and Y refined; ten scans.
std::string progressiveJpeg(const std::vector<std::uint8_t>& rgb) {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr errors;
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = kSide;
    cinfo.image_height = kSide;
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 95, TRUE);
    jpeg_simple_progression(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(&rgb[std::size_t(cinfo.next_scanline) * kSide * 3]);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::string jpeg(reinterpret_cast<const char*>(buffer), size);
    std::free(buffer);
    return jpeg;
}

// The file's parts in order: each marker segment, a scan with its coded data.
struct Segment {
    std::string bytes;
    bool scan = false;
    int component = 0, ss = 0, se = 0, ah = 0;  // of a scan of one component (component 0 for several)
};

std::vector<Segment> segmentsOf(const std::string& jpeg) {
    std::vector<Segment> out;
    std::size_t at = 2;  // after SOI
    out.push_back({jpeg.substr(0, 2)});
    while (at + 4 <= jpeg.size()) {
        const unsigned char marker = static_cast<unsigned char>(jpeg[at + 1]);
        if (marker == 0xD9) {
            out.push_back({jpeg.substr(at, 2)});
            break;
        }
        const std::size_t length = std::size_t(static_cast<unsigned char>(jpeg[at + 2])) << 8 | static_cast<unsigned char>(jpeg[at + 3]);
        std::size_t end = at + 2 + length;
        Segment s;
        if (marker == 0xDA) {
            const unsigned char* h = reinterpret_cast<const unsigned char*>(jpeg.data() + at + 4);
            const int count = h[0];
            s.scan = true;
            s.component = count == 1 ? h[1] : 0;
            s.ss = h[1 + 2 * count], s.se = h[2 + 2 * count], s.ah = h[3 + 2 * count] >> 4;
            // The coded data runs to the next marker that is neither a stuffed byte nor a restart.
            while (end + 1 < jpeg.size()) {
                const unsigned char next = static_cast<unsigned char>(jpeg[end + 1]);
                if (static_cast<unsigned char>(jpeg[end]) == 0xFF && next != 0 && (next < 0xD0 || next > 0xD7)) break;
                ++end;
            }
        }
        s.bytes = jpeg.substr(at, end - at);
        out.push_back(s);
        at = end;
    }
    return out;
}

double meanDifference(const Image& image, const std::vector<std::uint8_t>& rgb) {
    double sum = 0;
    for (std::size_t p = 0; p < std::size_t(kSide) * kSide; ++p)
        for (int c = 0; c < 3; ++c) sum += std::abs(int(image.bgra[p * 4 + 2 - c]) - int(rgb[p * 3 + c]));
    return sum / (kSide * kSide * 3);
}

TEST(JpegProgression, WithItsDcPresentAFileShowsWhatItHasAndWithoutItIsRefused) {
    const std::vector<std::uint8_t> rgb = colourfulRgb();
    const std::vector<Segment> whole = segmentsOf(progressiveJpeg(rgb));
    int scans = 0;
    for (const Segment& s : whole) scans += s.scan;
    ASSERT_EQ(scans, 10);

    const struct {
        const char* what;
        bool (*dropped)(const Segment&);
        bool cutAfterCbRefinement;
        bool decodes;
    } cases[] = {
        // The whole file.
        {"whole", [](const Segment&) { return false; }, false, true},
        // Cb's first AC scan lost and the file cut after Cb's refinement: Y and the DC are there.
        {"Cb's first AC scan missing, cut short", [](const Segment& s) { return s.component == 2 && s.ss == 1 && s.ah == 0; },
         true, true},
        // The first DC scan lost: nothing to start any component from.
        {"first DC scan missing", [](const Segment& s) { return s.scan && s.ss == 0 && s.ah == 0; }, false, false},
    };
    for (const auto& c : cases) {
        std::string file;
        bool complete = true;
        for (const Segment& s : whole) {
            if (s.scan && c.dropped(s)) {
                complete = false;
                continue;
            }
            file += s.bytes;
            if (c.cutAfterCbRefinement && s.scan && s.component == 2 && s.ah == 1) {
                complete = false;
                break;
            }
        }
        Image image;
        std::string warning;
        const Result r = decodeJpeg(reinterpret_cast<const std::uint8_t*>(file.data()), file.size(), image, &warning);
        EXPECT_EQ(r.ok(), c.decodes) << c.what << ": " << r.message;
        if (!c.decodes) {
            EXPECT_NE(r.message.find("coefficient 0"), std::string::npos) << r.message;
            EXPECT_TRUE(image.bgra.empty());
            continue;
        }
        ASSERT_EQ(image.width, std::uint32_t(kSide)) << c.what;
        // What is present is the picture, blurred where Cb has its DC alone and Y lacks its last bit:
        // far nearer it than a flat grey.
        Image grey;
        grey.bgra.assign(std::size_t(kSide) * kSide * 4, 128);
        const double off = meanDifference(image, rgb);
        EXPECT_LT(off, complete ? 4.0 : meanDifference(grey, rgb) / 3) << c.what;
        if (!complete) {
            EXPECT_NE(warning.find("Inconsistent progression"), std::string::npos) << c.what << ": " << warning;
        }
    }
}

}  // namespace
}  // namespace qv::gfx
