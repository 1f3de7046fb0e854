#pragma once
// The bundled demo figure: a little boxy character of seven bones with two motions (standing with a
// wave, walking) and one texture, written as a ZKP with its texture beside it.
#include <cstdint>
#include <string>
#include <vector>

#include "base/math/math_types.h"

namespace qv {
struct ModelSlot;
}

namespace qv::tools {

// A box of six four-cornered faces in group 0, bound to one bone, textured with one 16 x 16 tile of a
// 64 x 64 texture of 4 x 4 tiles (tile = row x 4 + column).
struct DemoBox {
    Vec3 centre, half;
    int bone = 0;
    int tile = 0;
};
void addDemoBox(ModelSlot& m, const DemoBox& box);

// The pool counts and face count from what was added, and the drawn copies of positions and normals.
void finishDemoPools(ModelSlot& m);
// One group named `groupName` (UTF-8) in white, textured with `textureName` as texture 1.
void setOneTexturedGroup(ModelSlot& m, const std::string& textureName, const char* groupName);

// The figure's record; `textureName` is the content path the model names for its texture.
void buildDemoFigure(ModelSlot& model, const std::string& textureName);
// The figure's texture: width x height pixels of B, G, R, A.
std::vector<std::uint8_t> demoFigureTexture(int& width, int& height);

}  // namespace qv::tools
