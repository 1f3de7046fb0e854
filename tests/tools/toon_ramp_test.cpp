// The toon ramp every bundled data folder ships: a JPEG whose rows darken from the top (normals facing
// the light) to the bottom (turned away), the same across every column.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/image/jpeg_decoder.h"
#include "tools/demo/toon_ramp.h"

namespace qv {
namespace {

// The red level of pixel (x, y).
int level(const gfx::Image& image, std::uint32_t x, std::uint32_t y) { return image.bgra[(y * image.width + x) * 4 + 2]; }

void expectRamp(const gfx::Image& image) {
    ASSERT_EQ(image.width, std::uint32_t(tools::kToonRampSize));
    ASSERT_EQ(image.height, std::uint32_t(tools::kToonRampSize));
    for (std::uint32_t y = 0; y < image.height; ++y) {
        for (std::uint32_t x = 1; x < image.width; ++x) EXPECT_NEAR(level(image, x, y), level(image, 0, y), 3) << x << "," << y;
        if (y > 0) {
            EXPECT_LE(level(image, 0, y), level(image, 0, y - 1) + 3) << "row " << y;
        }
    }
    EXPECT_GE(level(image, 0, 0), 245) << "facing the light: the colour as it is";
    EXPECT_LE(level(image, 0, image.height - 1), 130) << "turned away: dark";
    // Bands, not a gradient: the top quarter is one level.
    EXPECT_NEAR(level(image, 0, image.height / 4 - 1), level(image, 0, 0), 3);
}

TEST(ToonRamp, EveryBundledDataFolderShipsIt) {
    for (const char* folder : {"Data", "ScriptDemo", "ShowcaseDemo", "StartData"}) {
        SCOPED_TRACE(folder);
        const std::string path = std::string(QV_BIN_DIR) + "/" + folder + "/System/Toon.JPG";
        std::ifstream in(path, std::ios::binary);
        ASSERT_TRUE(in) << path;
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        gfx::Image image;
        ASSERT_TRUE(gfx::decodeJpeg(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), image));
        expectRamp(image);
    }
}

TEST(ToonRamp, AFolderThatCannotBeWrittenIsNamed) {
    const Result written = tools::writeToonRamp("/proc/no-such-folder");
    EXPECT_FALSE(written);
    EXPECT_NE(written.message.find("Toon.JPG"), std::string::npos) << written.message;
}

}  // namespace
}  // namespace qv
