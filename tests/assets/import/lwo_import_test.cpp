// LightWave objects: points, polygons, surface colours and grouping, and chunks skipped by size.
#include <string>

#include "assets/import/importers.h"
#include "tests/assets/import/import_fixture.h"
#include "tests/assets/import/lwo_builder.h"

namespace qv {
namespace {

using testing_support::ImportTest;
using testing_support::LwoBuilder;

// About 0.502. The tests expect this number in the colour as it stands, while COLR bytes arrive as
// 0 to 255, so a red of 200 reads as 200.
constexpr float kUnset = 128.0f / 255.0f;

class LwoImport : public ImportTest {
protected:
    bool import(const std::string& bytes) { return importLwo(engine, 0, write("m.lwo", bytes)); }
};

// The polygon values read as three points, indices 0, 1 and 2, then surface 1. Point indices count
// from 0 but surfaces from 1, so surface 1 is "Default" and becomes group 0.
LwoBuilder triangle() {
    LwoBuilder b;
    b.points({{1.5f, 0, -2}, {0, 1, 0}, {1, 1, 1}}).surfaces({"Default"}).polygons({3, 0, 1, 2, 1});
    return b;
}

TEST_F(LwoImport, PointsAreScaledByTenWithoutAxisChange) {
    ASSERT_TRUE(import(triangle().build()));
    ASSERT_EQ(model().positionCount, 3);
    // 1.5 * 10 gives 15 and -2 * 10 gives -20: z keeps its sign, unlike in the Metasequoia import.
    EXPECT_FLOAT_EQ(model().positions[0].x, 15);
    EXPECT_FLOAT_EQ(model().positions[0].y, 0);
    EXPECT_FLOAT_EQ(model().positions[0].z, -20);
    EXPECT_FLOAT_EQ(model().positions[2].z, 10);
}

TEST_F(LwoImport, TriangleRecordGivesOneFaceColouredBySurface) {
    ASSERT_TRUE(import(triangle().build()));
    ASSERT_EQ(model().faceCount, 1);
    const Face& f = model().faces[0];
    EXPECT_EQ(f.cornerCount, 3);
    EXPECT_EQ(f.group, 0);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(f.corners[k].position, k);
        EXPECT_EQ(f.corners[k].colour, 0);
        EXPECT_EQ(f.corners[k].uv, 0);
        EXPECT_EQ(f.corners[k].normal, 0);
    }
    // a surface without COLR: 128/255 on the 0..255 scale, alpha 255
    ASSERT_EQ(model().colourCount, 1);
    EXPECT_FLOAT_EQ(model().colours[0].x, kUnset);
    EXPECT_FLOAT_EQ(model().colours[0].z, kUnset);
    EXPECT_FLOAT_EQ(model().colours[0].w, 255);
    EXPECT_FLOAT_EQ(model().groups[0].colour[1], kUnset);
    EXPECT_FLOAT_EQ(model().groups[0].colour[3], 255);
    EXPECT_EQ(model().groupCount, 1);
    EXPECT_EQ(model().uvCount, 0);
}

TEST_F(LwoImport, FacesAreGroupedByColour) {
    // surfaces A and C share a colour: both their faces go to C's group; B keeps its own
    LwoBuilder b;
    // The records are a triangle on surface 1, a quad 0, 1, 3, 2 on surface 2 and a triangle 3, 2,
    // 1 on surface 3.
    b.points({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}})
        .surfaces({"A", "B", "C"})
        .polygons({3, 0, 1, 2, 1, 4, 0, 1, 3, 2, 2, 3, 3, 2, 1, 3})
        .surf("A", LwoBuilder::colr(10, 20, 30))
        .surf("B", LwoBuilder::colr(200, 0, 0))
        .surf("C", LwoBuilder::colr(10, 20, 30));
    ASSERT_TRUE(import(b.build()));
    ASSERT_EQ(model().faceCount, 3);
    // Face 0 names surface A, index 0, yet lands in group 2, since C is the last surface with the
    // same colour. Group 0 stays in the model with its colour but without faces, so the group
    // count remains 3.
    EXPECT_EQ(model().faces[0].group, 2);
    EXPECT_EQ(model().faces[1].group, 1);
    EXPECT_EQ(model().faces[2].group, 2);
    EXPECT_EQ(model().faces[1].cornerCount, 4);
    EXPECT_EQ(model().faces[2].corners[1].colour, 2);  // every corner names the face's own colour
    // Colours are stored per face and not per surface: entry 1 belongs to the quad on B, entry 2
    // to the last triangle.
    EXPECT_FLOAT_EQ(model().colours[1].x, 200);
    EXPECT_FLOAT_EQ(model().colours[2].z, 30);
    EXPECT_EQ(model().groupCount, 3);
    EXPECT_FLOAT_EQ(model().groups[0].colour[1], 20);
}

TEST_F(LwoImport, SurfChunksWithUnknownNamesMatchSurfacesInOrder) {
    LwoBuilder b;
    // "B" is found by name and leaves the position after the last surface, so "unknown" has
    // nothing to fall on. A got no SURF chunk and keeps the unset colour.
    b.points({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}})
        .surfaces({"A", "B"})
        .polygons({3, 0, 1, 2, 1, 3, 0, 1, 2, 2})
        .surf("B", LwoBuilder::colr(1, 2, 3))  // current surface B, then the next one
        .surf("unknown", LwoBuilder::colr(9, 9, 9));  // past the last surface: ignored
    ASSERT_TRUE(import(b.build()));
    EXPECT_FLOAT_EQ(model().groups[0].colour[0], kUnset);
    EXPECT_FLOAT_EQ(model().groups[1].colour[2], 3);

    LwoBuilder c;
    // Neither name exists, so x goes to A and y to B by order alone. The empty list still writes a
    // POLS chunk of size 0, which is enough for the import to succeed without faces.
    c.points({{0, 0, 0}}).surfaces({"A", "B"}).polygons({}).surf("x", LwoBuilder::colr(5, 5, 5)).surf("y", LwoBuilder::colr(7, 7, 7));
    ASSERT_TRUE(import(c.build()));
    EXPECT_FLOAT_EQ(model().groups[0].colour[0], 5);
    EXPECT_FLOAT_EQ(model().groups[1].colour[0], 7);
}

TEST_F(LwoImport, UnknownChunksAndSubChunksAreSkippedBySize) {
    // 200000 bytes need the 32-bit chunk size. The 60000 bytes of FLAG fit 16 bits only when read
    // as unsigned; as a signed number the size would be negative and the COLR after it would be
    // lost.
    const std::string big(200000, '\x7f');
    LwoBuilder b;
    b.points({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}})
        .raw(LwoBuilder::chunk("BIGC", big))
        .surfaces({"S"})
        .polygons({3, 0, 1, 2, 1})
        .surf("S", LwoBuilder::sub("FLAG", std::string(60000, 'x')) + LwoBuilder::colr(4, 5, 6));
    ASSERT_TRUE(import(b.build()));
    EXPECT_EQ(model().faceCount, 1);
    EXPECT_FLOAT_EQ(model().groups[0].colour[0], 4);
}

TEST_F(LwoImport, PolygonsOfMoreThanFourPointsBecomeTriangleFans) {
    LwoBuilder b;
    // Six points make 6 - 2 = 4 triangles around point 0. With the plain triangle after them the
    // model has 5 faces.
    b.points({{0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {1, 2, 0}, {0, 2, 0}, {-1, 1, 0}})
        .surfaces({"S"})
        .polygons({6, 0, 1, 2, 3, 4, 5, 1, 3, 0, 1, 2, 1});
    ASSERT_TRUE(import(b.build()));
    ASSERT_EQ(model().faceCount, 5);
    const int expected[4][3] = {{0, 1, 2}, {0, 2, 3}, {0, 3, 4}, {0, 4, 5}};
    for (int f = 0; f < 4; ++f) {
        EXPECT_EQ(model().faces[f].cornerCount, 3);
        for (int k = 0; k < 3; ++k) EXPECT_EQ(model().faces[f].corners[k].position, expected[f][k]);
        // Each triangle of the fan has a colour entry of its own, which is why the colour count
        // below equals the face count.
        EXPECT_EQ(model().faces[f].corners[0].colour, f);
    }
    EXPECT_EQ(model().faces[4].corners[2].position, 2);
    EXPECT_EQ(model().colourCount, 5);
    // the split is noted in the diagnostic log
    ASSERT_FALSE(log.lines.empty());
    // The log counts split polygons, here 1, and not the 4 triangles they became.
    EXPECT_NE(log.lines.back().find("1 polygons of more than 4 points"), std::string::npos) << log.lines.back();
}

TEST_F(LwoImport, NegativeSurfaceIsFollowedByDetailCount) {
    LwoBuilder b;
    // The first record ends in -2, which means surface 2, and the 1 after it is the number of
    // detail polygons. Unless that count is consumed, it would be taken for the point count of the
    // next record. The detail polygon 2, 1, 0 on surface 1 then becomes an ordinary face.
    b.points({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}})
        .surfaces({"A", "B"})
        .polygons({3, 0, 1, 2, -2, 1, 3, 2, 1, 0, 1})
        .surf("A", LwoBuilder::colr(1, 1, 1));
    ASSERT_TRUE(import(b.build()));
    ASSERT_EQ(model().faceCount, 2);
    EXPECT_EQ(model().faces[0].group, 1);
    EXPECT_EQ(model().faces[1].group, 0);
    EXPECT_EQ(model().faces[1].corners[0].position, 2);
}

TEST_F(LwoImport, PointIndicesAboveSignedRangeAreRead) {
    // point numbers are unsigned 16-bit: index 39999 names the 40000th point
    std::string points;
    // Each x equals the point's index, so a position shows which point was read. Index 32768 is
    // the first that would turn negative as a signed 16-bit number; its x is 32768 * 10 = 327680.
    for (int i = 0; i < 40000; ++i) points += LwoBuilder::f32(float(i)) + LwoBuilder::f32(0) + LwoBuilder::f32(0);
    LwoBuilder b;
    b.raw(LwoBuilder::chunk("PNTS", points)).surfaces({"S"}).polygons({3, 0, 39999, 32768, 1});
    ASSERT_TRUE(import(b.build()));
    EXPECT_EQ(model().positionCount, 40000);
    EXPECT_EQ(model().faces[0].corners[1].position, 39999);
    EXPECT_FLOAT_EQ(model().positions[model().faces[0].corners[2].position].x, 327680);
}

TEST_F(LwoImport, BadFilesLeaveTheNewEmptyModel) {
    const std::string good = triangle().build();
    std::string lwo2 = good;
    // Byte 8 follows the FORM tag and its size, so this replaces the LWOB tag.
    lwo2.replace(8, 4, "LWO2");
    std::string notForm = good;
    notForm[0] = 'G';
    std::string oversizedChunk = good;
    // Offset 16 is the size field of the first chunk: 12 bytes of FORM header, then the 4 bytes of
    // the PNTS tag.
    oversizedChunk.replace(16, 4, LwoBuilder::be32(0x7fffffff));  // PNTS claims more than the file holds
    // Short records such as {1, 0, 2} are one point, index 0, followed by the surface, so the
    // surface number is their only error. {4, 0, 0, 0} announces four points and ends after three.
    const std::string cases[] = {
        "",
        "FORM",
        notForm,
        LwoBuilder().points({{0, 0, 0}}).polygons({}).build(),   // no SRFS
        LwoBuilder().surfaces({"S"}).polygons({}).build(),        // no PNTS
        LwoBuilder().points({{0, 0, 0}}).surfaces({"S"}).build(), // no POLS
        oversizedChunk,
        LwoBuilder().points({{0, 0, 0}}).surfaces({"S"}).polygons({3, 0, 1, 2, 1}).build(),  // point 1, 2 missing
        LwoBuilder().points({{0, 0, 0}}).surfaces({"S"}).polygons({1, 0, 2}).build(),  // surface 2 missing
        LwoBuilder().points({{0, 0, 0}}).surfaces({"S"}).polygons({1, 0, 0}).build(),  // surface 0
        LwoBuilder().points({{0, 0, 0}}).surfaces({"S"}).polygons({4, 0, 0, 0}).build(),  // cut inside
    };
    for (const std::string& bytes : cases) {
        EXPECT_FALSE(import(bytes)) << bytes.size();
        // A refused file must leave nothing behind, even when its points or surfaces were already
        // read.
        EXPECT_TRUE(isNewEmptyModel());
    }
    // only the first header byte is tested, so a FORM of another type with the three chunks imports
    EXPECT_TRUE(import(lwo2));
}

TEST_F(LwoImport, MoreThan128SurfacesAreRefused) {
    LwoBuilder b;
    std::string names;
    // Names s0 to s128 make 129 surfaces, one past the limit. The chunk goes through raw() because
    // surfaces() takes only a list written out in the source.
    for (int i = 0; i < 129; ++i) names += LwoBuilder::name("s" + std::to_string(i));
    b.points({{0, 0, 0}}).raw(LwoBuilder::chunk("SRFS", names)).polygons({});
    EXPECT_FALSE(import(b.build()));
}

}  // namespace
}  // namespace qv
