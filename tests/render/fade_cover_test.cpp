// The start-up fade covers the whole picture at every size: at 320 x 240 a quad sized in pixels and then
// scaled as design units would cover a quarter of it, and the scene would show beside the black.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "platform/system_services.h"
#include "tests/support/temp_folder.h"
#include "tools/commands/render_session.h"

namespace qv {
namespace {

using Colour = std::tuple<int, int, int>;

// The colours of a picture's pixels.
std::set<Colour> coloursOf(const std::vector<std::uint8_t>& rgba) {
    std::set<Colour> colours;
    for (std::size_t i = 0; i + 3 < rgba.size(); i += 4) colours.insert({rgba[i], rgba[i + 1], rgba[i + 2]});
    return colours;
}

// Frames 1 and 18 of a data folder without a start file (the clear colour alone) at a size.
std::vector<std::set<Colour>> fadeFrames(std::uint32_t width, std::uint32_t height) {
    SystemServices services;
    tools::RenderSessionOptions options;
    services.attachTo(options.services.backends);
    options.dataDir = test::makeTempFolder("fade-cover-" + std::to_string(width)).string();
    options.width = width, options.height = height;
    tools::RenderSession session;
    const Result opened = session.open(options);
    EXPECT_TRUE(opened) << "no headless OpenGL: " << opened.message;
    std::vector<std::set<Colour>> frames;
    for (int f = 1; f <= 18 && opened; ++f) {
        EXPECT_TRUE(session.nextFrame());
        if (f != 1 && f != 18) continue;
        std::uint32_t w = 0, h = 0;
        std::vector<std::uint8_t> rgba;
        EXPECT_TRUE(session.readFrame(w, h, rgba));
        EXPECT_EQ(w, width);
        EXPECT_EQ(h, height);
        frames.push_back(coloursOf(rgba));
    }
    return frames;
}

TEST(FadeCover, TheFadeCoversTheWholePictureAtEverySize) {
    const std::vector<std::set<Colour>> design = fadeFrames(640, 480);
    ASSERT_EQ(design.size(), 2u);
    ASSERT_EQ(design[1].size(), 1u);
    const Colour halfway = *design[1].begin();
    // Part of the way from black to the grey clear colour.
    EXPECT_GT(std::get<0>(halfway), 0);
    EXPECT_LT(std::get<0>(halfway), 128);
    const struct {
        std::uint32_t width, height;
    } sizes[] = {{320, 240}, {1280, 960}, {333, 250}};
    for (const auto& s : sizes) {
        const std::vector<std::set<Colour>> frames = fadeFrames(s.width, s.height);
        ASSERT_EQ(frames.size(), 2u);
        // Opaque black at the start, then one level everywhere: the one the design size shows.
        EXPECT_EQ(frames[0], (std::set<Colour>{{0, 0, 0}})) << s.width << "x" << s.height;
        EXPECT_EQ(frames[1], (std::set<Colour>{halfway})) << s.width << "x" << s.height;
    }
}

}  // namespace
}  // namespace qv
