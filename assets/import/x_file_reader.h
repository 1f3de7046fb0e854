#pragma once
// Reader of DirectX .x files (text, binary and their MSZIP-compressed forms) that loads what a mesh
// loader hands on: every mesh of the file collapsed into one triangle list, each placed by the
// transforms of the frames around it, with one UV set and the texture file name of every material.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "base/compress/mszip.h"
#include "base/math/math_types.h"
#include "base/result.h"

namespace qv {

struct XMesh {
    // One entry per vertex. A file position used with two different normals becomes two vertices.
    std::vector<Vec3> positions;
    std::vector<Vec3> normals;  // zero where the file gives none
    std::vector<Vec2> uvs;      // zero where the file gives none
    std::vector<std::uint32_t> indices;         // three per triangle, in file order, fans for polygons
    std::vector<std::string> textureNames;      // one per material, in file order; empty: no texture
    std::vector<Vec4> materialColours;          // one per material: its diffuse red, green, blue, alpha
    // One per triangle: its material, an index into the lists above (a mesh without a material list
    // names the index its first material would have had, which may be past the lists).
    std::vector<std::uint32_t> triangleMaterials;
    std::size_t droppedTriangles = 0;           // past the triangle limit or using a vertex past the vertex limit
    std::size_t droppedVertices = 0;            // past the vertex limit
};

struct XReadLimits {
    std::size_t maxVertices = 260000;
    std::size_t maxTriangles = 65000;
};

// Reads a whole .x file image into `out`. Fails, saying why, when the file is not an .x file, is
// damaged, or holds no triangle.
// A compressed file needs `compression` (null: refused, saying so).
Result readXFile(std::span<const std::uint8_t> bytes, Compression* compression, XMesh& out,
                 const XReadLimits& limits = {});

}  // namespace qv
