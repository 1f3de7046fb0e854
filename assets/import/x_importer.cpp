// DirectX .x meshes: every mesh of the file collapsed into one group, positions scaled by 5, one UV
// set, and the texture of the first textured material. A file that cannot be read leaves the new
// empty model in the slot and a diagnostic line saying why.
#include <algorithm>
#include <span>
#include <string>

#include "assets/import/import_support.h"
#include "assets/import/importers.h"
#include "assets/import/x_file_reader.h"
#include "world/context.h"

namespace qv {
namespace {

constexpr float kXScale = 5.0f;
constexpr int kMaterialsLooked = 128;

// Texture entries from 1 on, one per textured material in material order. Entry 0 is never named,
// so at most 127 names find room.
void storeTextureNames(ModelSlot& model, const XMesh& mesh) {
    const int materials = std::min<int>(static_cast<int>(mesh.textureNames.size()), kMaterialsLooked);
    for (int m = 0; m < materials; ++m) {
        const std::string& name = mesh.textureNames[m];
        if (name.empty() || model.textureCount >= kMaxTextures) continue;
        model.textures[model.textureCount].fileName = name;
        ++model.textureCount;
    }
}

// The pools hold what their counts say: the file's normals are not kept (normal count 0, the faces
// are shaded from computed normals) and the one colour is white.
void storeGeometry(ModelSlot& model, XMesh& mesh) {
    mesh.positions.resize(std::min<std::size_t>(mesh.positions.size(), kFullPoolCapacity));
    mesh.uvs.resize(mesh.positions.size());
    const std::size_t v = mesh.positions.size();
    for (Vec3& p : mesh.positions) p = {p.x * kXScale, p.y * kXScale, p.z * kXScale};
    model.positions = std::move(mesh.positions);
    model.uvs = std::move(mesh.uvs);
    model.normals.clear();
    model.colours.assign(1, Vec4{255, 255, 255, 255});
    VertexWeight bound{};
    bound.autoBind = 1;
    model.weights.assign(v, bound);
    model.skinnedPositions.assign(v, Vec3{});
    model.smoothNormals.assign(v, Vec3{});
    model.positionCount = static_cast<std::int32_t>(v);
    model.uvCount = static_cast<std::int32_t>(v);
    model.normalCount = 0;
    model.colourCount = 1;

    const std::size_t f = std::min<std::size_t>(mesh.indices.size() / 3, kFullFaceCapacity);
    model.faces.resize(f);
    for (std::size_t i = 0; i < f; ++i) {
        Face& face = model.faces[i];
        face = Face{};
        face.cornerCount = 3;
        for (int k = 0; k < 3; ++k) {
            const auto index = static_cast<std::int32_t>(mesh.indices[3 * i + k]);
            face.corners[k] = Corner{index, index, 0, index};
        }
    }
    model.faceCount = static_cast<std::int32_t>(f);
}

Result fillX(EngineContext& engine, int slot, ModelSlot& model, const std::string& path, std::string_view bytes) {
    XMesh mesh;
    XReadLimits limits;
    limits.maxVertices = kFullPoolCapacity;
    limits.maxTriangles = kFullFaceCapacity;
    const std::span<const std::uint8_t> data(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    if (Result r = readXFile(data, engine.platform().compression, mesh, limits); !r) return r;
    if (mesh.droppedTriangles > 0 || mesh.droppedVertices > 0)
        engine.log("import of %s: %zu triangles and %zu vertices past the model's capacity left out", path.c_str(),
                   mesh.droppedTriangles, mesh.droppedVertices);

    storeTextureNames(model, mesh);
    storeGeometry(model, mesh);
    for (float& c : model.modelColour) c = 255;
    if (model.textureCount > 1) {
        model.textures[1].inUse = 1;
        model.groups[0].textureIndex = 1;
        model.groups[0].reservedByte = 10;
        import::loadEntryTexture(engine, slot, 1);
    }
    return Result::success();
}

}  // namespace

// A refused .x file leaves the new model under its default name, as the mesh loader never got to
// name it.
const import::ImportFormat import::kXImport{fillX, true, false};

bool importX(EngineContext& engine, int slot, const std::string& path) {
    return import::importFile(engine, slot, path, import::kXImport).ok();
}

Result importXBytes(EngineContext& engine, int slot, const std::string& path, std::string bytes) {
    return import::runImport(engine, slot, path, bytes, import::kXImport);
}

}  // namespace qv
