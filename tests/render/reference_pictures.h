#pragma once
// A render session played headless to a fixed frame, compared with a picture kept in the repository
// under tests/render/pictures/. QV_UPDATE_PICTURES=1 writes the pictures afresh (look at them before
// committing).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/gfx/png_file.h"
#include "tools/commands/render_session.h"

namespace qv::test {

// Pixels may differ by a few levels (rasteriser rounding); a handful may differ more along edges.
constexpr int kPictureLevelTolerance = 12;
constexpr double kPictureMaxOffPixels = 0.004;

// A frame read back (RGBA rows, top first) against the picture `name`.
inline void expectPixelsMatchPicture(const char* name, std::uint32_t w, std::uint32_t h,
                                     const std::vector<std::uint8_t>& got) {
    const std::string path = std::string(QV_SOURCE_DIR) + "/tests/render/pictures/" + name + ".png";
    if (std::getenv("QV_UPDATE_PICTURES")) {
        ASSERT_TRUE(gfx::writePng(path, w, h, got));
        return;
    }
    std::uint32_t ew = 0, eh = 0;
    std::vector<std::uint8_t> expected;
    ASSERT_TRUE(gfx::readPng(path, ew, eh, expected)) << path;
    ASSERT_EQ(w, ew);
    ASSERT_EQ(h, eh);
    long off = 0;
    for (std::size_t i = 0; i + 3 < got.size(); i += 4)
        for (int c = 0; c < 3; ++c)
            if (std::abs(int(got[i + c]) - int(expected[i + c])) > kPictureLevelTolerance) {
                ++off;
                break;
            }
    EXPECT_LE(off, static_cast<long>(kPictureMaxOffPixels * w * h)) << name << ": " << off << " pixels differ";
}

inline void expectFrameMatchesPicture(const char* name, const tools::RenderSessionOptions& options, long frame) {
    tools::RenderSession session;
    const Result opened = session.open(options);
    ASSERT_TRUE(opened) << "no headless OpenGL: " << opened.message;
    for (long f = 0; f < frame; ++f) ASSERT_TRUE(session.nextFrame()) << f;
    std::uint32_t w = 0, h = 0;
    std::vector<std::uint8_t> got;
    ASSERT_TRUE(session.readFrame(w, h, got));
    expectPixelsMatchPicture(name, w, h, got);
}

}  // namespace qv::test
