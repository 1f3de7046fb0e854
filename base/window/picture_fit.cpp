#include "base/window/picture_fit.h"

#include <cstdint>

namespace qv {

PictureRect fitPicture(int areaWidth, int areaHeight, int pictureWidth, int pictureHeight) {
    if (areaWidth <= 0 || areaHeight <= 0 || pictureWidth <= 0 || pictureHeight <= 0) return {};
    // Compared in 64 bits: 8192-pixel sides multiply past 32.
    const std::int64_t wide = std::int64_t(areaWidth) * pictureHeight, tall = std::int64_t(areaHeight) * pictureWidth;
    PictureRect r;
    if (wide >= tall) {  // the area is wider than the picture: bars left and right
        r.height = areaHeight;
        r.width = static_cast<int>((tall + pictureHeight / 2) / pictureHeight);
    } else {  // taller: bars above and below
        r.width = areaWidth;
        r.height = static_cast<int>((wide + pictureWidth / 2) / pictureWidth);
    }
    r.x = (areaWidth - r.width) / 2;
    r.y = (areaHeight - r.height) / 2;
    return r;
}

}  // namespace qv
