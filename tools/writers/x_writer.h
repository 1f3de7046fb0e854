#pragma once
// Writes a triangle mesh as a text DirectX .x file: one Mesh with its normals, texture coordinates and
// one material (diffuse colour, texture file name), as a mesh loader of that format reads it.
#include <string>

#include "tools/demo/teapot_mesh.h"

namespace qv::tools {

struct XMaterial {
    float diffuse[4] = {1, 1, 1, 1};
    float power = 20;
    float specular[3] = {0, 0, 0};
    float emissive[3] = {0, 0, 0};
    std::string textureFile;  // empty: none
};

// The file's text; `name` names the mesh. Empty for a mesh without triangles.
std::string writeXText(const TriangleMesh& mesh, const XMaterial& material, const std::string& name);

}  // namespace qv::tools
