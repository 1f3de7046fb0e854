#pragma once
// Where a picture goes in an area that is not its size: scaled to fit whole at its own shape and
// centred, the rest left as bars (letterbox above and below, pillarbox left and right).
namespace qv {

struct PictureRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const PictureRect&) const = default;
};

// The picture's place in an area of areaWidth x areaHeight, from the area's top-left corner. A
// picture of the area's own size fills it exactly; an empty area or picture gives an empty place.
PictureRect fitPicture(int areaWidth, int areaHeight, int pictureWidth, int pictureHeight);

}  // namespace qv
