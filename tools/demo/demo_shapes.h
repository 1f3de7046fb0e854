#pragma once
// Plain shapes of the demo's shadow scene, its floor texture, and the soft round blob shadow that the
// runtime's System folder ships as shadow2d.png.
#include <cstdint>
#include <string>
#include <vector>

namespace qv {
struct ModelSlot;
}

namespace qv::tools {

// A box of side 2 x half standing on y = 0, one colour (R, G, B 0..255), lit, untextured.
void buildBox(ModelSlot& m, float half, const float (&rgb)[3]);
// The box turned by `tilt` degrees about the x and the z axis and lifted by `lift`, within the model:
// the flattened shadow, which lies in the model's own floor plane, shows its whole outline.
void buildTiltedBox(ModelSlot& m, float half, float lift, float tilt, const float (&rgb)[3]);
// A square floor of side 2 x half whose top lies at y = top, tiled by the texture `textureName` names.
void buildFloor(ModelSlot& m, float half, float top, const std::string& textureName);
// The floor's checker texture: width x height pixels of B, G, R, A.
std::vector<std::uint8_t> floorTexture(int& width, int& height);
// The demo figure with a dark outline (the simple pass) and without the floor tile it stands on.
void buildOutlinedFigure(ModelSlot& m, const std::string& textureName);
// shadow2d.png: a soft dark disc, alpha falling to nothing at its rim, on opaque black, which the
// runtime's colour key makes transparent. size x size RGBA rows.
std::vector<std::uint8_t> blobShadowPicture(int size);

}  // namespace qv::tools
