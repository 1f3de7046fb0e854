#pragma once
// The meshes of the normal-map showcases on the device: a mesh file's triangles in one vertex buffer
// and one index buffer, ordered by material so that each material is one subset drawn by one call.
#include <cstdint>
#include <string>
#include <vector>

#include "base/math/math_types.h"
#include "base/result.h"

namespace qv {

class Compression;

struct XMesh;
namespace gfx {
class Device;
class ImageCodecs;
class Texture;
class VertexBuffer;
class IndexBuffer;
class VertexDeclaration;
}  // namespace gfx

// The teapot's drawable copy: position, normal, tangent, texture coordinate (44 bytes).
struct TangentVertex {
    float x, y, z;
    float nx, ny, nz;
    float tx, ty, tz;
    float u, v;
};
static_assert(sizeof(TangentVertex) == 44);

// The ground as its file gives it: position, normal, texture coordinate (32 bytes).
struct MeshVertex {
    float x, y, z;
    float nx, ny, nz;
    float u, v;
};
static_assert(sizeof(MeshVertex) == 32);

struct MeshSubset {
    std::uint32_t firstIndex = 0, indexCount = 0;
    Vec4 colour{1, 1, 1, 1};          // the material's diffuse colour
    gfx::Texture* texture = nullptr;  // the material's texture, or null
};

struct ShowcaseMesh {
    gfx::VertexBuffer* vertices = nullptr;
    gfx::IndexBuffer* indices = nullptr;
    std::uint32_t vertexCount = 0, stride = 0, fvf = 0;  // fvf 0: drawn through a declaration
    std::vector<MeshSubset> subsets;  // one per material, in the file's order

    ShowcaseMesh() = default;
    ShowcaseMesh(const ShowcaseMesh&) = delete;
    ShowcaseMesh& operator=(const ShowcaseMesh&) = delete;
    ~ShowcaseMesh() { release(); }
    void release();
    bool empty() const { return !vertices || !indices; }
};

// Normals as the mesh utility computes them for a mesh without adjacency: each vertex the sum of the
// face normals of the triangles that use it, made unit length.
std::vector<Vec3> computeVertexNormals(const std::vector<Vec3>& positions, const std::vector<std::uint32_t>& indices);
// Tangents along increasing u from the texture coordinates of each triangle, summed per vertex and made
// perpendicular to the vertex normal; a vertex whose triangles give no direction gets one perpendicular
// to its normal.
std::vector<Vec3> computeTangents(const std::vector<Vec3>& positions, const std::vector<Vec3>& normals,
                                  const std::vector<Vec2>& uvs, const std::vector<std::uint32_t>& indices);

// Reads an .x file (a content path) into `mesh` on the device; with `withTangents` the vertices are
// TangentVertex with normals and tangents computed afresh (drawn through a declaration), else
// MeshVertex with the file's normals (fvf XYZ | NORMAL | TEX1). The materials' texture files are looked
// up in `textureFolder` (a content path). Fails when the file cannot be read, holds no mesh, or the
// device refuses a buffer; a material's missing texture leaves that subset untextured. The textures are
// decoded through `codecs`, a compressed file inflated through `compression`.
Result loadShowcaseMesh(gfx::Device& device, const gfx::ImageCodecs* codecs, Compression* compression,
                        const std::string& contentPath, const std::string& textureFolder, bool withTangents,
                        ShowcaseMesh& mesh);

// Draws subset i with the buffers and format bound here (the caller has set the declaration when fvf is 0).
void drawSubset(gfx::Device& device, const ShowcaseMesh& mesh, std::size_t i);

}  // namespace qv
