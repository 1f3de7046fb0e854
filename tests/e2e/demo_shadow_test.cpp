// The demo's second scene with stencil shadows on, as the program plays it headless: the volume box's
// shadow lies on the floor beside it, a patch large enough for anyone to see.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/gfx/png_file.h"
#include "tests/support/temp_folder.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

std::vector<std::uint8_t> demoFrame(const fs::path& shot, const std::string& extra) {
    // Frame 670: the second scene (from frame 481) with the camera past the volume box.
    const std::string command = std::string(QV_BIN_DIR) + "/quorvane --headless --data '" + std::string(QV_BIN_DIR) +
                                "/Data' --fixed-step 16.667 --frames 670 " + extra + " --screenshot '" + shot.string() +
                                "' >/dev/null 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    std::uint32_t w = 0, h = 0;
    std::vector<std::uint8_t> rgba;
    EXPECT_TRUE(gfx::readPng(shot.string(), w, h, rgba)) << shot;
    EXPECT_EQ(w, 640u);
    EXPECT_EQ(h, 480u);
    return rgba;
}

TEST(DemoShadow, TheVolumeBoxCastsAShadowOnTheFloorThatShows) {
    const fs::path dir = test::makeTempFolder("e2e-demo-shadow");
    const auto plain = demoFrame(dir / "plain.png", "");
    const auto shadowed = demoFrame(dir / "shadowed.png", "--stencil-shadows");
    ASSERT_EQ(plain.size(), 640u * 480u * 4u);
    ASSERT_EQ(shadowed.size(), plain.size());
    // The shadow colour takes a fifth of what lies under it: a pixel of the shadow is darker by about
    // that much in every channel, and nothing gets lighter.
    long darkened = 0, lighter = 0, lowerHalf = 0;
    for (std::size_t i = 0; i < plain.size(); i += 4) {
        bool darker = true, anyLighter = false;
        for (int c = 0; c < 3; ++c) {
            const int before = plain[i + c], after = shadowed[i + c];
            anyLighter |= after > before + 1;
            darker &= before >= 40 && after <= before * 85 / 100;
        }
        lighter += anyLighter;
        if (darker) {
            ++darkened;
            lowerHalf += (i / 4) / 640 >= 240;
        }
    }
    EXPECT_EQ(lighter, 0);
    // Thousands of pixels, most of them on the floor in the lower half (the box's own faces turned from
    // the light are counted too).
    EXPECT_GT(darkened, 6000);
    EXPECT_GT(lowerHalf * 2, darkened);
}

}  // namespace
}  // namespace qv
