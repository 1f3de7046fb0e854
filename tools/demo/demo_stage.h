#pragma once
// The demo movie's stage (item 0, so object 0, which the effect path's light follows): a floor to cast
// shadows on, a lamp with a glowing white head, and a row of pillars far behind the figure.
#include <cstdint>
#include <string>
#include <vector>

namespace qv {
struct ModelSlot;
}

namespace qv::tools {

void buildStage(ModelSlot& model, const std::string& textureName);
// Its texture: 64 x 64 pixels of B, G, R, A, 4 x 4 tiles.
std::vector<std::uint8_t> stageTexture(int& width, int& height);

}  // namespace qv::tools
