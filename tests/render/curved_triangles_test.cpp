// Curved point-normal triangles: the tessellation grids, the patch evaluated on the processor, and the
// groups of display mode 5 handed over by the processor draw paths.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <vector>

#include "anim/device_buffers.h"
#include "render/curved_triangles.h"
#include "render/model_drawing.h"
#include "tests/render/render_fixture.h"

namespace qv {
namespace {

using testing::RenderFixture;

// The table set is a function static, shared by the tests that call this, so the reference stays
// good between them. Each call runs the build again, which leaves an already built set as it was.
const CurvedTriangleTables& builtTables() {
    static CurvedTriangleTables tables;
    EXPECT_TRUE(buildTessellationTables(tables).ok());
    return tables;
}

// (u, v) of every point of a table, the corners included.
std::vector<std::pair<float, float>> gridOf(const TessellationTable& t) {
    // The three corners are points 0, 1 and 2 and are not stored in t.u and t.v, so entry k of
    // those arrays is point k + 3. The triangle indices count the corners too, which is why they
    // must come first here.
    std::vector<std::pair<float, float>> uv = {{0.0f, 0.0f}, {1.0f, 0.0f}, {0.0f, 1.0f}};
    for (std::size_t k = 0; k < t.u.size(); ++k) uv.emplace_back(t.u[k], t.v[k]);
    return uv;
}

TEST(TessellationTables, EverySegmentCountCoversTheTriangleWithItsOwnWinding) {
    const CurvedTriangleTables& tables = builtTables();
    ASSERT_TRUE(tables.built);
    for (int s = kMinCurvedSegments; s <= kMaxCurvedSegments; ++s) {
        SCOPED_TRACE(s);
        const TessellationTable* t = tables.forSegments(s);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->segments, s);
        // The count takes in the three corners: 2 segments give 3 * 4 / 2 = 6 points, of which 3
        // are stored in the table, and 2 * 2 = 4 small triangles.
        EXPECT_EQ(t->pointCount(), (s + 1) * (s + 2) / 2);
        EXPECT_EQ(t->triangleCount(), s * s);
        const auto uv = gridOf(*t);
        // Every point is a distinct grid point (i / s, j / s) inside the triangle.
        std::set<std::pair<int, int>> seen;
        for (const auto& [u, v] : uv) {
            // Rounding recovers the whole grid numbers, and the comparison after it shows that u
            // and v really lie on that grid and not merely near it.
            const int i = static_cast<int>(std::lround(u * s)), j = static_cast<int>(std::lround(v * s));
            EXPECT_FLOAT_EQ(u, static_cast<float>(i) / s);
            EXPECT_FLOAT_EQ(v, static_cast<float>(j) / s);
            EXPECT_GE(i, 0);
            EXPECT_GE(j, 0);
            EXPECT_LE(i + j, s);
            // The insert fails on a repeated point. Distinct points inside the triangle, as many
            // as the grid has, can only be the full grid with no gap.
            EXPECT_TRUE(seen.insert({i, j}).second);
        }
        for (std::size_t k = 0; k < t->weights.size(); ++k) {
            double sum = 0;
            for (float w : t->weights[k]) sum += w;
            // Weights that sum to 1 keep a patch in place when its control points are all moved
            // together. The message adds 3 because the corners have no entry in weights.
            EXPECT_NEAR(sum, 1.0, 1e-5) << "point " << k + 3;
        }
        // Each small triangle turns as corner 1 -> 2 -> 3 does, and together they are the whole triangle.
        double area = 0;
        std::vector<int> used(uv.size(), 0);
        for (int n = 0; n < t->triangleCount(); ++n) {
            const std::uint16_t* k = &t->indices[3 * n];
            ASSERT_LT(k[0], uv.size());
            ASSERT_LT(k[1], uv.size());
            ASSERT_LT(k[2], uv.size());
            const auto [u0, v0] = uv[k[0]];
            const auto [u1, v1] = uv[k[1]];
            const auto [u2, v2] = uv[k[2]];
            // This is twice the signed area, positive when the small triangle turns like (0,0),
            // (1,0), (0,1). With 2 segments each of the 4 triangles must give 1/4, so a flipped or
            // stretched one fails here.
            const double twice = (double(u1) - u0) * (double(v2) - v0) - (double(v1) - v0) * (double(u2) - u0);
            EXPECT_NEAR(twice, 1.0 / (s * s), 1e-5);
            area += twice / 2;
            ++used[k[0]], ++used[k[1]], ++used[k[2]];
        }
        EXPECT_NEAR(area, 0.5, 1e-5);
        // A point that no triangle uses would be evaluated for nothing and would hint at a wrong
        // index elsewhere.
        for (std::size_t p = 0; p < used.size(); ++p) EXPECT_GT(used[p], 0) << "point " << p;
    }
    // Counts just outside the held range give null instead of the nearest table, so a caller has
    // to clamp before it dereferences the result.
    EXPECT_EQ(tables.forSegments(1), nullptr);
    EXPECT_EQ(tables.forSegments(14), nullptr);
}

TEST(TessellationTables, ASecondBuildChangesNothing) {
    CurvedTriangleTables tables;
    ASSERT_TRUE(buildTessellationTables(tables).ok());
    // The storage addresses are compared, not the contents, so a second build that reallocated and
    // filled in equal values would be noticed as well.
    const std::uint16_t* indices = tables.forSegments(5)->indices.data();
    const ModelVertex* batch = tables.batch.data();
    ASSERT_TRUE(buildTessellationTables(tables).ok());
    EXPECT_EQ(tables.forSegments(5)->indices.data(), indices);
    EXPECT_EQ(tables.batch.data(), batch);
}

TEST(CurvedSegments, LevelIsClampedToOneToEight) {
    // The level is clamped first and then one is added: -3 becomes 1 and gives 2 segments, 4 gives
    // 5, and 20 becomes 8 and gives 9.
    const int cases[][2] = {{-3, 2}, {0, 2}, {1, 2}, {4, 5}, {8, 9}, {20, 9}};
    for (const auto& c : cases) EXPECT_EQ(curvedSegmentsOf(c[0]), c[1]) << c[0];
}

ModelVertex vertexAt(float x, float y, float z, float nx, float ny, float nz) {
    // The braces zero the colour and texture fields, so the byte comparison of whole vertices
    // further down has defined values to work on.
    ModelVertex v{};
    v.x = x, v.y = y, v.z = z, v.nx = nx, v.ny = ny, v.nz = nz;
    return v;
}

TEST(CurvedPatch, AFlatTriangleWithItsFaceNormalStaysInItsPlane) {
    // The plane x + y + z = 1, every corner carrying its normal.
    const float k = 1.0f / std::sqrt(3.0f);
    // Each edge is at right angles to these normals, so the term that bends an edge towards its
    // corner's tangent plane is zero and the patch has to stay flat.
    const ModelVertex corners[3] = {vertexAt(1, 0, 0, k, k, k), vertexAt(0, 1, 0, k, k, k), vertexAt(0, 0, 1, k, k, k)};
    const CurvedTriangleTables& tables = builtTables();
    // The fewest segments, the most that a subdivision level can ask for, and the most that the
    // tables hold.
    for (int s : {2, 9, 13}) {
        const TessellationTable& t = *tables.forSegments(s);
        std::vector<ModelVertex> points(static_cast<std::size_t>(t.pointCount()));
        evaluateCurvedPatch(t, corners, points.data());
        for (const ModelVertex& p : points) {
            EXPECT_NEAR(p.x + p.y + p.z, 1.0f, 1e-5f);
            EXPECT_NEAR(p.nx, k, 1e-6f);
        }
        // The corners are the source vertices, bit for bit.
        for (int c = 0; c < 3; ++c) EXPECT_EQ(std::memcmp(&points[c], &corners[c], sizeof(ModelVertex)), 0);
    }
}

TEST(CurvedPatch, TessellationWritesWholePatchesWithinItsRoom) {
    const TessellationTable& t = *builtTables().forSegments(4);
    // Four segments make 16 small triangles, written out as three vertices each, so one patch
    // takes 48 vertices.
    const std::size_t perPatch = 3 * 16;
    std::vector<ModelVertex> source(9, vertexAt(0, 0, 0, 0, 0, 1));
    // The nine vertices are the same unit triangle three times over: 1, 4 and 7 are the second
    // corners, 2, 5 and 8 the third.
    source[1].x = source[4].x = source[7].x = 1;
    source[2].y = source[5].y = source[8].y = 1;
    std::vector<ModelVertex> points(static_cast<std::size_t>(t.pointCount()));
    // A guard vertex past the room must stay untouched.
    std::vector<ModelVertex> out(2 * perPatch + perPatch / 2 + 1);
    // The room passed on is size() - 1 = 120 vertices, two and a half patches, and this last
    // element lies just behind it.
    out.back().x = 42;
    std::size_t next = 0;
    // Two patches fill 96 of the 120 vertices and a third would need 144, so the call stops at a
    // whole patch. The return value counts vertices, while next counts source triangles.
    EXPECT_EQ(tessellateCurvedTriangles(t, source.data(), source.size(), next, points.data(), out.data(), out.size() - 1),
              2 * perPatch);
    EXPECT_EQ(next, 2u);
    EXPECT_EQ(out.back().x, 42.0f);
    // Room for 47 vertices is one short of a patch: nothing is written and next stays, so the
    // caller can empty its batch and try the same triangle again.
    EXPECT_EQ(tessellateCurvedTriangles(t, source.data(), source.size(), next, points.data(), out.data(), perPatch - 1),
              0u);
    EXPECT_EQ(next, 2u);
    // With room again the call resumes at triangle 2, writes the last patch and leaves next at 3,
    // the number of source triangles, which marks the end.
    EXPECT_EQ(tessellateCurvedTriangles(t, source.data(), source.size(), next, points.data(), out.data(), out.size() - 1),
              perPatch);
    EXPECT_EQ(next, 3u);
}

// The processor draw path passes its vertices straight to DrawPrimitiveUP, and the test device
// records those bytes, so the tests can inspect the very points that were drawn.
struct CurvedGroupTest : RenderFixture {
    // One triangle (0,0,0), (1,0,0), (0,1,0) in a display-mode-5 group; corner 2 leans its normal to +x
    // and is red, the others black.
    ModelSlot& curvedTriangle(int level) {
        ModelSlot& m = makeModel(0, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
        // The normal has length 1 (0.36 + 0.64) and tilts only in x, so the edges that meet at
        // corner 2 bend while edge 1-3 stays straight.
        m.normals[1] = Vec3{0.6f, 0, 0.8f};
        m.colours = {Vec4{0, 0, 0, 255}, Vec4{255, 0, 0, 255}, Vec4{0, 0, 0, 255}};
        m.vertexColours = 1;
        m.subdivisionLevel = static_cast<std::int16_t>(level);
        m.groups[0].displayMode = DisplayMode::Curved;
        addFace(m, {0, 1, 2});
        makeObject(0);
        return m;
    }
    // Joins the vertices of all recorded calls in draw order. Calls left over from an earlier draw
    // would be included, so clear them first when drawing more than once.
    std::vector<ModelVertex> drawn() {
        std::vector<ModelVertex> all;
        for (const gfx::CallRecord* c : device.named("DrawPrimitiveUP")) {
            const std::size_t n = c->data.size() / sizeof(ModelVertex);
            const std::size_t at = all.size();
            all.resize(at + n);
            std::memcpy(all.data() + at, c->data.data(), n * sizeof(ModelVertex));
        }
        return all;
    }
    // Returns the first vertex at that position, whatever its normal or colour, or null if there
    // is none; check for null before reading through it.
    static const ModelVertex* find(const std::vector<ModelVertex>& v, float x, float y, float z) {
        for (const ModelVertex& p : v)
            if (std::fabs(p.x - x) < 1e-5f && std::fabs(p.y - y) < 1e-5f && std::fabs(p.z - z) < 1e-5f) return &p;
        return nullptr;
    }
};

TEST_F(CurvedGroupTest, PatchPointsAreTheHandWorkedOnes) {
    curvedTriangle(1);  // 2 segments: the corners and the three edge midpoints
    drawObjects(*engine);
    const auto draws = device.named("DrawPrimitiveUP");
    ASSERT_EQ(draws.size(), 1u);
    // Argument 1 of DrawPrimitiveUP is the number of triangles, here 2 * 2 for one patch.
    EXPECT_EQ(draws[0]->u(1), 4u);
    EXPECT_EQ(draws[0]->state->renderState(gfx::RenderState::ShadeMode), gfx::ShadeGouraud);
    const std::vector<ModelVertex> v = drawn();
    // The list carries no indices, so the 4 triangles bring 12 vertices although the patch has
    // only 6 distinct points.
    ASSERT_EQ(v.size(), 12u);
    // Edge 1-2 at u = 1/2: b210 = (1/3, 0, 0); b120 = P2 + ((P1 - P2) + 0.6 N2) / 3 = (0.78667, 0, 0.16);
    // 1/8 (P1 + P2) + 3/8 (b210 + b120) = (0.545, 0, 0.06).
    const ModelVertex* m12 = find(v, 0.545f, 0, 0.06f);
    ASSERT_NE(m12, nullptr);
    // The normal is the plain average of (0, 0, 1) and (0.6, 0, 0.8). It is not brought back to
    // unit length; its length here is about 0.95.
    EXPECT_NEAR(m12->nx, 0.3f, 1e-6f);
    EXPECT_NEAR(m12->nz, 0.9f, 1e-6f);
    EXPECT_EQ(m12->diffuse, 0xFF7F0000u);  // red 255 / 2 = 127.5, truncated
    EXPECT_FLOAT_EQ(m12->u, 0.5f);
    EXPECT_FLOAT_EQ(m12->v, 0.0f);
    // Edge 2-3 at u = v = 1/2: b021 = (0.78667, 1/3, 0.16), b012 = (1/3, 2/3, 0) give (0.545, 0.5, 0.06).
    const ModelVertex* m23 = find(v, 0.545f, 0.5f, 0.06f);
    ASSERT_NE(m23, nullptr);
    EXPECT_NEAR(m23->nx, 0.3f, 1e-6f);
    // Edge 1-3 lies flat under flat normals: its midpoint stays on the edge.
    ASSERT_NE(find(v, 0, 0.5f, 0), nullptr);
    // The corners are drawn as they came.
    EXPECT_NE(find(v, 1, 0, 0), nullptr);
    EXPECT_EQ(find(v, 1, 0, 0)->diffuse, 0xFFFF0000u);
    EXPECT_EQ(find(v, 0.5f, 0, 0), nullptr);  // the straight midpoint is not drawn
    // Every small triangle faces the way the source does (+z, the winding of (P1, P2, P3)).
    for (std::size_t t = 0; t < v.size(); t += 3) {
        // The x and y parts are enough, because the source triangle lies in the plane z = 0 and
        // only the sign of the z component of the cross product matters.
        const float ax = v[t + 1].x - v[t].x, ay = v[t + 1].y - v[t].y;
        const float bx = v[t + 2].x - v[t].x, by = v[t + 2].y - v[t].y;
        EXPECT_GT(ax * by - ay * bx, 0.0f) << t / 3;
    }
}

TEST_F(CurvedGroupTest, TheSubdivisionLevelSetsTheSmallTriangles) {
    const int cases[][2] = {{0, 4}, {1, 4}, {4, 25}, {8, 81}, {20, 81}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c[0]);
        curvedTriangle(c[0]);
        // The calls of the previous case have to go, or the count of one below would fail from the
        // second case on.
        device.clearCalls();
        drawObjects(*engine);
        ASSERT_EQ(device.count("DrawPrimitiveUP"), 1u);
        EXPECT_EQ(device.last("DrawPrimitiveUP")->u(1), static_cast<std::uint32_t>(c[1]));
    }
}

TEST_F(CurvedGroupTest, ALargeGroupIsDrawnInBatchesThatTogetherHoldEveryPatch) {
    ModelSlot& m = curvedTriangle(8);
    // With the face already there this makes 500 patches of 81 * 3 = 243 vertices, 121500 in all,
    // more than one batch holds.
    for (int k = 0; k < 499; ++k) addFace(m, {0, 1, 2});
    drawObjects(*engine);
    const auto draws = device.named("DrawPrimitiveUP");
    ASSERT_GT(draws.size(), 1u);
    std::uint64_t triangles = 0;
    for (const gfx::CallRecord* d : draws) {
        triangles += d->u(1);
        EXPECT_LE(d->data.size(), kCurvedBatchVertices * sizeof(ModelVertex));
    }
    // The sum over the batches shows that no patch is lost or drawn twice where one batch ends and
    // the next begins.
    EXPECT_EQ(triangles, 500u * 81u);
}

TEST_F(CurvedGroupTest, MirroredAndBackFacesArePatchesToo) {
    ModelSlot& m = curvedTriangle(1);
    m.groups[0].mirror = 1;
    m.groups[0].doubleSided = 1;
    drawObjects(*engine);
    ASSERT_EQ(device.count("DrawPrimitiveUP"), 1u);
    // One patch each for the front, the back and the mirrored copy. The two options add a patch
    // each and do not multiply to four.
    EXPECT_EQ(device.last("DrawPrimitiveUP")->u(1), 3u * 4u);
    EXPECT_NE(find(drawn(), -0.545f, 0, 0.06f), nullptr);  // the mirrored copy of the edge point
}

TEST_F(CurvedGroupTest, OtherModesAndBufferTypesDrawFlatTrianglesAndNothingIsSaid) {
    ModelSlot& m = curvedTriangle(4);
    m.groups[0].displayMode = DisplayMode::Smooth;
    drawObjects(*engine);
    ASSERT_EQ(device.count("DrawPrimitiveUP"), 1u);
    // The level is still 4, which would give 25 triangles in curved mode; the single one shows
    // that the display mode decides.
    EXPECT_EQ(device.last("DrawPrimitiveUP")->u(1), 1u);
    // The buffer types draw mode 5 as smooth triangles.
    ModelSlot& buffered = curvedTriangle(4);
    buffered.shadingType = ShadingType::GroupBuffers;
    buffered.rebuild = 1;
    ASSERT_TRUE(rebuildDeviceBuffers(*engine, 0));
    device.clearCalls();
    drawObjects(*engine);
    EXPECT_EQ(device.count("DrawPrimitiveUP"), 0u);
    ASSERT_EQ(device.count("DrawPrimitive"), 1u);
    // DrawPrimitive takes the start vertex before the count, so the number of triangles is
    // argument 2 here and not 1.
    EXPECT_EQ(device.last("DrawPrimitive")->u(2), 1u);
    EXPECT_TRUE(notices.lines.empty());
}

}  // namespace
}  // namespace qv
