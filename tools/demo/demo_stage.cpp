#include "tools/demo/demo_stage.h"

#include "tools/demo/demo_figure.h"
#include "world/model_slot.h"

namespace qv::tools {

namespace {

constexpr int kTile = 16, kTiles = 4;
enum StageTile { kFloorTile = 0, kLampTile = 1, kPostTile = 2, kPillarTile = 3 };
constexpr std::uint8_t kTileColours[4][3] = {{128, 136, 150}, {255, 255, 255}, {50, 50, 56}, {186, 164, 132}};

}  // namespace

void buildStage(ModelSlot& m, const std::string& textureName) {
    // The floor stops short of the camera's near side in the opening, so the lower left of the picture
    // stays background.
    addDemoBox(m, {{1.5f, -0.12f, 4.5f}, {5.5f, 0.1f, 7.5f}, 0, kFloorTile});
    addDemoBox(m, {{3.5f, 1.3f, 4.5f}, {0.08f, 1.3f, 0.08f}, 0, kPostTile});
    addDemoBox(m, {{3.5f, 2.85f, 4.5f}, {0.28f, 0.28f, 0.28f}, 0, kLampTile});
    for (int k = 0; k < 6; ++k)
        addDemoBox(m, {{-7.5f + 3.0f * static_cast<float>(k), 2.5f, 11.0f}, {0.4f, 2.5f, 0.4f}, 0, kPillarTile});
    finishDemoPools(m);
    setOneTexturedGroup(m, textureName, "舞台");
}

std::vector<std::uint8_t> stageTexture(int& width, int& height) {
    width = height = kTile * kTiles;
    std::vector<std::uint8_t> bgra(static_cast<std::size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int tile = (y / kTile) * kTiles + x / kTile;
            const std::uint8_t* c = kTileColours[tile % 4];
            // The floor tile is a checker of 4 x 4 squares, so the floor shows how sharp it is drawn.
            const bool seam = tile == kFloorTile && ((x / 4 + y / 4) % 2 == 0);
            std::uint8_t* p = &bgra[(static_cast<std::size_t>(y) * width + x) * 4];
            for (int k = 0; k < 3; ++k) p[k] = static_cast<std::uint8_t>(seam ? c[2 - k] * 3 / 5 : c[2 - k]);
            p[3] = 255;
        }
    return bgra;
}

}  // namespace qv::tools
