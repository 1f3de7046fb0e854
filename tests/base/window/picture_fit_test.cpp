#include <gtest/gtest.h>

#include "base/window/picture_fit.h"

namespace qv {
namespace {

TEST(PictureFit, WholePictureAtItsShapeCentredWithBars) {
    struct Case {
        int areaW, areaH, picW, picH;
        PictureRect want;
    };
    const Case cases[] = {
        {640, 480, 640, 480, {0, 0, 640, 480}},         // its own size: exactly, no bars
        {1280, 720, 640, 480, {160, 0, 960, 720}},      // wide screen: pillarbox
        {1024, 1024, 640, 480, {0, 128, 1024, 768}},    // square screen: letterbox
        {1280, 720, 960, 720, {160, 0, 960, 720}},      // already the height: placed only
        {1366, 768, 4, 3, {171, 0, 1024, 768}},         // an odd bar shares its pixel to the right
        {641, 480, 640, 480, {0, 0, 640, 480}},         // a one-pixel bar
        {8192, 100, 8192, 8192, {4046, 0, 100, 100}},   // big sides do not overflow
        {0, 480, 640, 480, {}},
        {640, 480, 0, 480, {}},
        {-5, 480, 640, 480, {}},
    };
    for (const Case& c : cases) {
        const PictureRect r = fitPicture(c.areaW, c.areaH, c.picW, c.picH);
        EXPECT_EQ(r, c.want) << c.areaW << "x" << c.areaH << " for " << c.picW << "x" << c.picH << ": got " << r.x << ","
                             << r.y << " " << r.width << "x" << r.height;
    }
}

}  // namespace
}  // namespace qv
