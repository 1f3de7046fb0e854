// Fuzz target for the .x reader: any bytes read without a fault, and a mesh that was read keeps
// every index inside its vertices and within the limits.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "assets/import/x_file_reader.h"
#include "platform/compress/zlib_compression.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    qv::ZlibCompression compression;
    qv::XMesh mesh;
    qv::XReadLimits limits;
    limits.maxVertices = 5000;
    limits.maxTriangles = 5000;
    if (!qv::readXFile(std::span(data, size), &compression, mesh, limits).ok()) return 0;
    if (mesh.positions.size() > limits.maxVertices || mesh.indices.size() > 3 * limits.maxTriangles) std::abort();
    if (mesh.normals.size() != mesh.positions.size() || mesh.uvs.size() != mesh.positions.size()) std::abort();
    if (mesh.indices.empty() || mesh.indices.size() % 3 != 0) std::abort();
    for (std::uint32_t i : mesh.indices)
        if (i >= mesh.positions.size()) std::abort();
    return 0;
}
