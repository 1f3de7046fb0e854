/*
 * Loads a mesh file into one vertex buffer and one index buffer and draws it one material subset
 * at a time. loadShowcaseMesh parses the file, regroups its triangles by material and fills one of
 * two vertex layouts; for the tangent layout it computes normals first, because the tangents are
 * made perpendicular to them. The chosen layout is recorded in the mesh's stride and fvf, which
 * drawSubset reads back when it binds the buffers. The mesh owns its buffers and subset textures
 * until release, which both a reload and the destructor run.
 */
#include "render/showcase_mesh.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <span>

#include "assets/import/x_file_reader.h"
#include "base/fs/path_resolver.h"
#include "base/gfx/d3dx.h"
#include "base/gfx/device.h"
#include "base/math/vector_ops.h"

namespace qv {

namespace {

// The fallback covers zero and tiny vectors, an overflowed length, and NaN, for which the first
// comparison is false.
Vec3 unit(const Vec3& v, const Vec3& fallback) {
    const float l = std::sqrt(dot(v, v));
    return l > 1e-12f && std::isfinite(l) ? Vec3{v.x / l, v.y / l, v.z / l} : fallback;
}

// Any unit vector perpendicular to n.
Vec3 perpendicular(const Vec3& n) {
    // The axis must not be nearly parallel to n, or the cross product would vanish. For n = (0, 1,
    // 0) the x axis is taken and the result is (0, 0, 1); a zero n ends at the fallback (1, 0, 0).
    const Vec3 axis = std::fabs(n.x) < 0.9f ? Vec3{1, 0, 0} : Vec3{0, 1, 0};
    return unit(cross(axis, n), Vec3{1, 0, 0});
}

// Reads past the end yield zero, so a file with fewer normals or texture coordinates than
// positions still fills every vertex. The result is a reference into v or to a static, so it must
// not be kept across a resize of v.
template <class T>
const T& at(const std::vector<T>& v, std::size_t i) {
    static const T kZero{};
    return i < v.size() ? v[i] : kZero;
}

}  // namespace

void ShowcaseMesh::release() {
    if (vertices) vertices->Release();
    if (indices) indices->Release();
    for (MeshSubset& s : subsets)
        if (s.texture) s.texture->Release();
    // Cleared so that a later call, such as the destructor's after a failed load, releases nothing
    // twice.
    vertices = nullptr, indices = nullptr;
    subsets.clear();
    vertexCount = stride = fvf = 0;
}

std::vector<Vec3> computeVertexNormals(const std::vector<Vec3>& positions, const std::vector<std::uint32_t>& indices) {
    std::vector<Vec3> sum(positions.size());
    // One or two indices left over at the end form no triangle and are ignored.
    for (std::size_t t = 0; t + 2 < indices.size(); t += 3) {
        const std::uint32_t i[3] = {indices[t], indices[t + 1], indices[t + 2]};
        if (i[0] >= positions.size() || i[1] >= positions.size() || i[2] >= positions.size()) continue;
        // Made unit length before summing, so a large and a small triangle weigh the same. A
        // triangle without area adds zero.
        const Vec3 n = unit(cross(subtract(positions[i[1]], positions[i[0]]), subtract(positions[i[2]], positions[i[0]])), Vec3{});
        for (std::uint32_t k : i) sum[k] = Vec3{sum[k].x + n.x, sum[k].y + n.y, sum[k].z + n.z};
    }
    // A vertex that no triangle uses, or whose face normals cancel out, gets the +y direction.
    for (Vec3& n : sum) n = unit(n, Vec3{0, 1, 0});
    return sum;
}

std::vector<Vec3> computeTangents(const std::vector<Vec3>& positions, const std::vector<Vec3>& normals,
                                  const std::vector<Vec2>& uvs, const std::vector<std::uint32_t>& indices) {
    std::vector<Vec3> sum(positions.size());
    for (std::size_t t = 0; t + 2 < indices.size(); t += 3) {
        const std::uint32_t i0 = indices[t], i1 = indices[t + 1], i2 = indices[t + 2];
        if (i0 >= positions.size() || i1 >= positions.size() || i2 >= positions.size()) continue;
        const Vec3 e1 = subtract(positions[i1], positions[i0]), e2 = subtract(positions[i2], positions[i0]);
        const Vec2 &a = at(uvs, i0), &b = at(uvs, i1), &c = at(uvs, i2);
        const float du1 = b.x - a.x, dv1 = b.y - a.y, du2 = c.x - a.x, dv2 = c.y - a.y;
        // Twice the signed area of the triangle in texture space. With coordinates (0,0), (1,0),
        // (0,1) it is 1 and the tangent is e1; with (2,0) as the second, u runs twice as fast, det
        // is 2 and the tangent is e1 / 2.
        const float det = du1 * dv2 - du2 * dv1;
        // Written as a negation so that a NaN determinant is skipped along with a degenerate
        // mapping.
        if (!(std::fabs(det) > 1e-12f)) continue;
        const float r = 1.0f / det;
        const Vec3 tangent{(e1.x * dv2 - e2.x * dv1) * r, (e1.y * dv2 - e2.y * dv1) * r, (e1.z * dv2 - e2.z * dv1) * r};
        // One infinite or NaN term would spoil the sums of all three vertices.
        if (!std::isfinite(tangent.x) || !std::isfinite(tangent.y) || !std::isfinite(tangent.z)) continue;
        for (std::uint32_t k : {i0, i1, i2}) sum[k] = Vec3{sum[k].x + tangent.x, sum[k].y + tangent.y, sum[k].z + tangent.z};
    }
    for (std::size_t v = 0; v < sum.size(); ++v) {
        const Vec3 n = at(normals, v);
        // Gram-Schmidt: the part of the summed tangent along the surface.
        const float d = dot(sum[v], n);
        // Subtracting n * d removes the whole normal part only when n has unit length, as the
        // output of computeVertexNormals does.
        sum[v] = unit(Vec3{sum[v].x - n.x * d, sum[v].y - n.y * d, sum[v].z - n.z * d}, perpendicular(n));
    }
    return sum;
}

Result loadShowcaseMesh(gfx::Device& device, const gfx::ImageCodecs* codecs, Compression* compression,
                        const std::string& contentPath, const std::string& textureFolder, bool withTangents,
                        ShowcaseMesh& mesh) {
    // Done before anything can fail, so a failed load leaves an empty mesh and not the previous
    // one.
    mesh.release();
    std::string bytes;
    if (!readContentFile(contentPath, bytes)) return Result::failure(FailureKind::NotFound, "cannot read " + contentPath);
    XMesh x;
    if (Result r = readXFile(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), compression, x); !r)
        return Result::failure(r.kind, contentPath + ": " + r.message);
    const std::size_t triangles = x.indices.size() / 3;
    const std::size_t vertexCount = x.positions.size();
    // A file without materials still gets one subset to hold its triangles.
    const std::size_t materials = std::max<std::size_t>(x.textureNames.size(), 1);

    // Triangles grouped by material, each group in file order.
    std::vector<std::uint32_t> ordered;
    ordered.reserve(triangles * 3);
    std::vector<MeshSubset> subsets(materials);
    // Each material makes its own pass over the triangles. Triangle materials 1, 0, 1 give the
    // order 1, 0, 2: subset 0 starts at index 0 with 3 indices, subset 1 at index 3 with 6.
    for (std::size_t m = 0; m < materials; ++m) {
        subsets[m].firstIndex = static_cast<std::uint32_t>(ordered.size());
        for (std::size_t t = 0; t < triangles; ++t) {
            const std::uint32_t tm = t < x.triangleMaterials.size() ? x.triangleMaterials[t] : 0;
            // A missing or out-of-range material number counts as 0, so each triangle lands in
            // exactly one subset.
            if ((tm < materials ? tm : 0) != m) continue;
            ordered.insert(ordered.end(), {x.indices[3 * t], x.indices[3 * t + 1], x.indices[3 * t + 2]});
        }
        subsets[m].indexCount = static_cast<std::uint32_t>(ordered.size()) - subsets[m].firstIndex;
        if (m < x.materialColours.size()) subsets[m].colour = x.materialColours[m];
    }

    std::vector<std::uint8_t> vertexBytes;
    if (withTangents) {
        const std::vector<Vec3> normals = computeVertexNormals(x.positions, x.indices);
        const std::vector<Vec3> tangents = computeTangents(x.positions, normals, x.uvs, x.indices);
        vertexBytes.resize(vertexCount * sizeof(TangentVertex));
        for (std::size_t i = 0; i < vertexCount; ++i) {
            const Vec3 &p = x.positions[i], &n = normals[i], &t = tangents[i];
            const Vec2& uv = at(x.uvs, i);
            const TangentVertex v{p.x, p.y, p.z, n.x, n.y, n.z, t.x, t.y, t.z, uv.x, uv.y};
            std::memcpy(&vertexBytes[i * sizeof v], &v, sizeof v);
        }
        mesh.stride = sizeof(TangentVertex);
        // Zero tells drawSubset to leave the vertex format alone; the buffer creation below gets a
        // plain position format in its place.
        mesh.fvf = 0;
    } else {
        vertexBytes.resize(vertexCount * sizeof(MeshVertex));
        for (std::size_t i = 0; i < vertexCount; ++i) {
            const Vec3 &p = x.positions[i], &n = at(x.normals, i);
            const Vec2& uv = at(x.uvs, i);
            const MeshVertex v{p.x, p.y, p.z, n.x, n.y, n.z, uv.x, uv.y};
            std::memcpy(&vertexBytes[i * sizeof v], &v, sizeof v);
        }
        mesh.stride = sizeof(MeshVertex);
        mesh.fvf = gfx::FvfXyz | gfx::FvfNormal | gfx::FvfTex1;
    }
    mesh.vertices = device.CreateVertexBuffer(static_cast<std::uint32_t>(vertexBytes.size()),
                                              mesh.fvf ? mesh.fvf : gfx::FvfXyz);
    // Four bytes per index, matching the 32-bit elements of `ordered`.
    mesh.indices = device.CreateIndexBuffer(static_cast<std::uint32_t>(ordered.size() * 4), true);
    void* vb = mesh.vertices ? mesh.vertices->Lock() : nullptr;
    void* ib = mesh.indices ? mesh.indices->Lock() : nullptr;
    if (!vb || !ib) {
        mesh.release();
        return Result::failure(FailureKind::NoDevice, contentPath + ": the device refused the mesh's buffers");
    }
    std::memcpy(vb, vertexBytes.data(), vertexBytes.size());
    std::memcpy(ib, ordered.data(), ordered.size() * 4);
    mesh.vertices->Unlock();
    mesh.indices->Unlock();
    mesh.vertexCount = static_cast<std::uint32_t>(vertexCount);
    // Textures are loaded only after the buffers are filled: `subsets` is still a local holding
    // raw pointers, and the failure return above would not release them.
    for (std::size_t m = 0; m < materials && m < x.textureNames.size(); ++m)
        if (!x.textureNames[m].empty())
            subsets[m].texture = gfx::CreateTextureFromFile(device, codecs, textureFolder + "\\" + x.textureNames[m]);
    // From here the mesh owns the textures, and its release gives them back.
    mesh.subsets = std::move(subsets);
    return Result::success();
}

// Binds geometry only; the subset's colour and texture are left to the caller. Indices count from
// the start of the vertex buffer, so the whole vertex range is passed for each subset.
void drawSubset(gfx::Device& device, const ShowcaseMesh& mesh, std::size_t i) {
    if (mesh.empty() || i >= mesh.subsets.size() || mesh.subsets[i].indexCount < 3) return;
    if (mesh.fvf) device.SetFVF(mesh.fvf);
    device.SetStreamSource(0, mesh.vertices, 0, mesh.stride);
    device.SetIndices(mesh.indices);
    device.DrawIndexedPrimitive(gfx::PrimitiveType::TriangleList, 0, 0, mesh.vertexCount, mesh.subsets[i].firstIndex,
                                mesh.subsets[i].indexCount / 3);
}

}  // namespace qv
