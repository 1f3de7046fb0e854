// The demo movie exported: the pictures are the ones render shows at the same frames (exactly in PNG
// pictures, closely through a lossy video codec), and the same export made twice gives the same pictures
// and the same sound.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/gfx/png_file.h"
#include "tests/tools/export_runs.h"
#include "tests/support/temp_folder.h"
#include "tools/export/export_output.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

// From a little before the chime (frame 180) on, with the title, the figures and a subtitle showing.
constexpr int kStartFrame = 170;
constexpr int kFrames = 12;

struct Difference {
    double mean = 0;  // per colour channel
    int largest = 0;
    double largeShare = 0;  // of the channel values off by more than 48
};

Difference differenceOf(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
    Difference d;
    if (a.size() != b.size() || a.empty()) return {255, 255, 1};
    double sum = 0, large = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (i % 4 == 3) continue;  // alpha
        const int diff = std::abs(int(a[i]) - int(b[i]));
        sum += diff;
        large += diff > 48;
        d.largest = std::max(d.largest, diff);
    }
    d.mean = sum / double(a.size() / 4 * 3);
    d.largeShare = large / double(a.size() / 4 * 3);
    return d;
}

std::vector<std::uint8_t> renderedFrame(const fs::path& dir, int frame) {
    std::uint32_t w = 0, h = 0;
    std::vector<std::uint8_t> rgba;
    EXPECT_TRUE(gfx::readPng((dir / tools::pictureFileName(frame)).string(), w, h, rgba)) << frame;
    EXPECT_EQ(w, 640u);
    EXPECT_EQ(h, 480u);
    return rgba;
}

const std::string kDemoOptions = " --start-frame " + std::to_string(kStartFrame) + " --frames " + std::to_string(kFrames);

TEST(ExportDemo, TheExportedPicturesAreTheOnesRenderShows) {
    const fs::path dir = test::makeTempFolder("export-demo-render");
    // render's own step is the export's: nothing to set.
    const test::ToolRun render = test::runShell(test::kTool + " render --movie " + test::kDemoMovie + kDemoOptions +
                                                " --out " + (dir / "render").string(), dir);
    ASSERT_EQ(render.status, 0) << render.err;
    const test::ToolRun mkv = test::runExport(test::kDemoMovie + kDemoOptions + " --out " + (dir / "demo.mkv").string(), dir);
    ASSERT_EQ(mkv.status, 0) << mkv.err;
    const test::ToolRun pngs = test::runExport(test::kDemoMovie + kDemoOptions + " --out " + (dir / "pictures").string() + "/", dir);
    ASSERT_EQ(pngs.status, 0) << pngs.err;
    EXPECT_NE(pngs.err.find("PNG (png) pictures"), std::string::npos) << pngs.err;

    const DecodedMedia video = test::decoded(dir / "demo.mkv");
    EXPECT_EQ(video.width, 640);
    EXPECT_EQ(video.height, 480);
    EXPECT_DOUBLE_EQ(video.framesPerSecond, 60.0);
    ASSERT_EQ(video.pictures.size(), std::size_t(kFrames));
    std::vector<std::vector<std::uint8_t>> reference;
    for (int f = 1; f <= kFrames; ++f) reference.push_back(renderedFrame(dir / "render", f));
    for (int f = 1; f <= kFrames; ++f) {
        const DecodedMedia png = test::decoded(dir / "pictures" / tools::pictureFileName(f));
        ASSERT_EQ(png.pictures.size(), 1u) << f;
        EXPECT_EQ(differenceOf(png.pictures[0], reference[f - 1]).largest, 0) << "frame " << f;
        // H.264 with its colour at half resolution: small differences spread thin (sharp colour edges
        // such as the subtitles' differ most)...
        const std::vector<std::uint8_t>& picture = video.pictures[f - 1];
        const Difference own = differenceOf(picture, reference[f - 1]);
        EXPECT_LT(own.mean, 4.0) << "frame " << f;
        EXPECT_LT(own.largeShare, 0.01) << "frame " << f;
        // ...and each picture is nearer its own frame than the frames beside it.
        if (f > 1) {
            EXPECT_LT(own.mean, differenceOf(picture, reference[f - 2]).mean) << "frame " << f;
        }
        if (f < kFrames) {
            EXPECT_LT(own.mean, differenceOf(picture, reference[f]).mean) << "frame " << f;
        }
    }
}

// At a lower rate each picture is the pass nearest its time, exactly as render shows that pass.
TEST(ExportDemo, AtLowerRatesEachPictureIsRendersPassNearestItsTime) {
    const fs::path dir = test::makeTempFolder("export-demo-rates");
    const test::ToolRun render = test::runShell(test::kTool + " render --movie " + test::kDemoMovie + kDemoOptions +
                                                " --out " + (dir / "render").string(), dir);
    ASSERT_EQ(render.status, 0) << render.err;
    const struct {
        int fps;
        std::vector<int> passes;  // the render frame each exported picture is
    } cases[] = {{30, {1, 3, 5, 7, 9, 11}}, {24, {1, 3, 6, 8, 11}}, {25, {1, 3, 6, 8, 11}}};
    for (const auto& c : cases) {
        const fs::path out = dir / ("at" + std::to_string(c.fps));
        const test::ToolRun run = test::runExport(test::kDemoMovie + " --start-frame " + std::to_string(kStartFrame) +
                                                      " --frames " + std::to_string(c.passes.size()) + " --fps " +
                                                      std::to_string(c.fps) + " --out " + out.string() + "/", dir);
        ASSERT_EQ(run.status, 0) << run.err;
        for (std::size_t k = 0; k < c.passes.size(); ++k) {
            const std::vector<std::uint8_t> exported = renderedFrame(out, int(k) + 1);
            EXPECT_EQ(differenceOf(exported, renderedFrame(dir / "render", c.passes[k])).largest, 0)
                << c.fps << " fps, picture " << k + 1;
        }
        // The pictures move: the second is not render's second pass.
        EXPECT_GT(differenceOf(renderedFrame(out, 2), renderedFrame(dir / "render", 2)).largest, 0) << c.fps;
    }
}

TEST(ExportDemo, TwoExportsOfTheSameContentDecodeToTheSamePicturesAndSound) {
    const fs::path dir = test::makeTempFolder("export-demo-twice");
    const std::string options = test::kDemoMovie + " --start-frame 150 --frames 40 --size 320x240 --out ";
    for (const char* name : {"a.mkv", "b.mkv"}) {
        const test::ToolRun run = test::runExport(options + (dir / name).string(), dir);
        ASSERT_EQ(run.status, 0) << run.err;
    }
    const DecodedMedia a = test::decoded(dir / "a.mkv"), b = test::decoded(dir / "b.mkv");
    ASSERT_EQ(a.pictures.size(), 40u);
    EXPECT_TRUE(a.pictures == b.pictures);
    // 40 frames at 60 per second: 800 samples each at 48 kHz, the chime among them.
    EXPECT_EQ(a.sampleRate, 48000);
    ASSERT_EQ(a.sound.size(), 40u * 800u * 2u);
    EXPECT_TRUE(a.sound == b.sound);
    float loudest = 0;
    for (float s : a.sound) loudest = std::max(loudest, std::abs(s));
    EXPECT_GT(loudest, 0.1f);
}

}  // namespace
}  // namespace qv
