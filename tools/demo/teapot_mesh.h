#pragma once
// The teapot of the normal-map showcase, tessellated from the classic public-domain bicubic patch data
// (32 patches: rim, body, lid and bottom as surfaces of revolution, handle and spout mirrored across
// their middle plane), and the showcase's ground: meshes of positions, normals and texture coordinates.
#include <cstdint>
#include <vector>

#include "base/math/math_types.h"

namespace qv::tools {

struct TriangleMesh {
    std::vector<Vec3> positions;
    std::vector<Vec3> normals;
    std::vector<Vec2> uvs;
    std::vector<std::uint32_t> indices;  // three per triangle, clockwise seen from outside
};

// The teapot standing on y = 0 with its spout toward +x, `segments` steps along each patch side; corners
// shared by neighbouring patches (same place and texture coordinate) are one vertex. Height about
// 3.15 x scale.
TriangleMesh tessellateTeapot(int segments, float scale);

// A square ground of side 2 x half in the x-z plane at y = 0, cells x cells quads, its texture repeated
// `repeats` times along each side; normals up.
TriangleMesh groundGrid(float half, int cells, float repeats);

}  // namespace qv::tools
