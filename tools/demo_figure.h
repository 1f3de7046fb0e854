#pragma once
// The bundled demo figure: a little boxy character of seven bones with two motions (standing with a
// wave, walking) and one texture, written as a ZKP with its texture beside it.
#include <cstdint>
#include <string>
#include <vector>

namespace qv {

struct ModelSlot;

// The figure's record; `textureName` is the content path the model names for its texture.
void buildDemoFigure(ModelSlot& model, const std::string& textureName);
// The figure's texture: width x height pixels of B, G, R, A.
std::vector<std::uint8_t> demoFigureTexture(int& width, int& height);

}  // namespace qv
