/*
 * Builds the whole text in one string, in the order material, points, faces, normals, texture
 * coordinates, material list. The counted blocks go through list(), which owns the separators
 * between entries, and number() formats the floats. Points and normals share one face lambda, so
 * normal i must belong to position i.
 */
#include "tools/writers/x_writer.h"

#include <cstdio>

namespace qv::tools {

namespace {

// Six fixed decimals and no exponent: 0.5 goes in as 0.500000, and anything under half a millionth
// rounds to zero.
void number(std::string& s, float v) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.6f", static_cast<double>(v));
    s += buffer;
}

// "a;b;c;" then "," between entries and ";" after the last.
template <class Item>
void list(std::string& s, std::size_t count, Item item) {
    // With a count of 0 only the "0;" line is written, since the closing ";" comes with the last
    // entry.
    s += " " + std::to_string(count) + ";\n";
    for (std::size_t i = 0; i < count; ++i) {
        s += "  ";
        item(i);
        s += i + 1 < count ? ",\n" : ";\n";
    }
}

}  // namespace

std::string writeXText(const TriangleMesh& mesh, const XMaterial& material, const std::string& name) {
    // Indices after the last whole triple are dropped: 8 indices give 2 triangles.
    const std::size_t triangles = mesh.indices.size() / 3;
    if (triangles == 0 || mesh.positions.empty()) return {};
    std::string s = "xof 0303txt 0032\n\n";
    s += "Material " + name + "Material {\n ";
    // Each component ends in its own ";" and the extra one after the loop closes the colour, so it
    // ends in ";;".
    for (int k = 0; k < 4; ++k) number(s, material.diffuse[k]), s += ";";
    s += ";\n ";
    number(s, material.power);
    s += ";\n ";
    for (int k = 0; k < 3; ++k) number(s, material.specular[k]), s += ";";
    s += ";\n ";
    for (int k = 0; k < 3; ++k) number(s, material.emissive[k]), s += ";";
    s += ";\n";
    if (!material.textureFile.empty()) s += " TextureFilename { \"" + material.textureFile + "\"; }\n";
    s += "}\n\n";

    s += "Mesh " + name + " {\n";
    list(s, mesh.positions.size(), [&](std::size_t i) {
        const Vec3& p = mesh.positions[i];
        number(s, p.x), s += ";", number(s, p.y), s += ";", number(s, p.z), s += ";";
    });
    auto faces = [&]() {
        list(s, triangles, [&](std::size_t t) {
            s += "3;" + std::to_string(mesh.indices[3 * t]) + "," + std::to_string(mesh.indices[3 * t + 1]) + "," +
                 std::to_string(mesh.indices[3 * t + 2]) + ";";
        });
    };
    faces();
    s += " MeshNormals {\n";
    list(s, mesh.normals.size(), [&](std::size_t i) {
        const Vec3& n = mesh.normals[i];
        number(s, n.x), s += ";", number(s, n.y), s += ";", number(s, n.z), s += ";";
    });
    // Normals need a face list of their own; repeating the mesh's gives each corner the normal
    // numbered like its position.
    faces();
    s += " }\n MeshTextureCoords {\n";
    list(s, mesh.uvs.size(), [&](std::size_t i) {
        number(s, mesh.uvs[i].x), s += ";", number(s, mesh.uvs[i].y), s += ";";
    });
    s += " }\n MeshMaterialList {\n  1;\n";
    // The list holds one material, so each triangle names index 0.
    list(s, triangles, [&](std::size_t) { s += "0"; });
    s += "  { " + name + "Material }\n }\n}\n";
    return s;
}

}  // namespace qv::tools
