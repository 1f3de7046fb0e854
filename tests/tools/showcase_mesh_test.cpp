// The showcase meshes our tools make (the tessellated teapot, the ground) written as text .x files and
// read back by our X reader, with their material.
#include <gtest/gtest.h>

#include <cmath>
#include <span>

#include "assets/import/x_file_reader.h"
#include "tools/demo/teapot_mesh.h"
#include "tools/writers/x_writer.h"

namespace qv {
namespace {

XMesh readBack(const tools::TriangleMesh& mesh, const tools::XMaterial& material) {
    const std::string text = tools::writeXText(mesh, material, "shape");
    XMesh out;
    const Result r = readXFile(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), nullptr, out);
    EXPECT_TRUE(r.ok()) << r.message;
    return out;
}

TEST(ShowcaseMeshes, TheTeapotIsClosedOutwardFacingAndReadBackWhole) {
    const tools::TriangleMesh teapot = tools::tessellateTeapot(6, 1.0f);
    ASSERT_GT(teapot.indices.size(), 32u * 6 * 6 * 3);  // 32 patches, less the cells narrowed at the poles
    // Its height is the data's 3.15 and it stands on y = 0.
    float top = -1e9f, bottom = 1e9f;
    for (const Vec3& p : teapot.positions) top = std::max(top, p.y), bottom = std::min(bottom, p.y);
    EXPECT_NEAR(top, 3.15f, 1e-4f);
    EXPECT_NEAR(bottom, 0.0f, 1e-4f);
    // Every body vertex's normal points away from the axis (the triangles turn clockwise from outside).
    long outward = 0, body = 0;
    for (std::size_t i = 0; i < teapot.positions.size(); ++i) {
        const Vec3& p = teapot.positions[i];
        const float r = std::sqrt(p.x * p.x + p.z * p.z);
        if (p.y < 0.5f || p.y > 2.3f || r < 1.6f || std::fabs(p.z) < 0.8f) continue;  // the body, off the handle and spout
        ++body;
        const Vec3& n = teapot.normals[i];
        outward += (n.x * p.x + n.z * p.z) > 0;
    }
    ASSERT_GT(body, 20);
    EXPECT_EQ(outward, body);
    tools::XMaterial material;
    material.diffuse[0] = 0.25f;
    material.textureFile = "t-pot.bmp";
    const XMesh x = readBack(teapot, material);
    EXPECT_EQ(x.positions.size(), teapot.positions.size());
    EXPECT_EQ(x.indices, teapot.indices);
    ASSERT_EQ(x.textureNames.size(), 1u);
    EXPECT_EQ(x.textureNames[0], "t-pot.bmp");
    ASSERT_EQ(x.materialColours.size(), 1u);
    EXPECT_FLOAT_EQ(x.materialColours[0].x, 0.25f);
    EXPECT_EQ(x.triangleMaterials.size(), teapot.indices.size() / 3);
    for (std::size_t i = 0; i < x.uvs.size(); i += 97) {
        EXPECT_NEAR(x.uvs[i].x, teapot.uvs[i].x, 1e-5f);
        EXPECT_NEAR(x.normals[i].y, teapot.normals[i].y, 1e-5f);
    }
}

TEST(ShowcaseMeshes, TheGroundFacesUpWithItsTextureRepeated) {
    const tools::TriangleMesh ground = tools::groundGrid(10, 4, 3);
    ASSERT_EQ(ground.indices.size(), 4u * 4 * 6);
    for (std::size_t t = 0; t < ground.indices.size(); t += 3) {
        const Vec3& a = ground.positions[ground.indices[t]];
        const Vec3& b = ground.positions[ground.indices[t + 1]];
        const Vec3& c = ground.positions[ground.indices[t + 2]];
        const float ny = (c.x - a.x) * (b.z - a.z) - (b.x - a.x) * (c.z - a.z);  // y of (b - a) x (c - a)
        EXPECT_GT(ny, 0) << t;
    }
    const XMesh x = readBack(ground, tools::XMaterial{});
    EXPECT_EQ(x.indices.size(), ground.indices.size());
    EXPECT_FLOAT_EQ(x.uvs.back().x, 3.0f);
    EXPECT_TRUE(x.textureNames[0].empty());
}

}  // namespace
}  // namespace qv
