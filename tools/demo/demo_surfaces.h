#pragma once
// Two demo models for the curved-surface drawing: a ball of twenty faces drawn as curved triangles
// (display mode 5), and a ground patch that the engine subdivides and raises by its height map
// (shading type 7), with the height map and the ground's colours beside them.
#include <cstdint>
#include <string>
#include <vector>

namespace qv {
struct ModelSlot;
}

namespace qv::tools {

// The ball: an icosahedron of radius 1 around its centre whose corner normals point away from it.
void buildCurvedBall(ModelSlot& model);

// The ground: a flat grid of quads across 4 x 4 units around the origin, facing up, which names
// `heightName` as its height map and `colourName` as its texture.
void buildDisplacedGround(ModelSlot& model, const std::string& heightName, const std::string& colourName);

// The ground's height map (grey: the blue channel is the height) and its colours, as B, G, R, A pixels.
std::vector<std::uint8_t> groundHeightMap(int& width, int& height);
std::vector<std::uint8_t> groundColours(int& width, int& height);

}  // namespace qv::tools
