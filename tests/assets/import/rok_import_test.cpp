// ROK models: sections, the edge-to-corner rule, palette averaging and the sequence checks.
#include <array>
#include <string>
#include <vector>

#include "assets/import/importers.h"
#include "tests/assets/import/import_fixture.h"

namespace qv {
namespace {

using testing_support::ImportTest;

// One face as it is written to the file. The corner count is stored apart from the edge list and
// build() does not compare them, so a test that wants a well-formed face has to keep the two in
// step.
struct RokFace {
    int corners;
    // A 1-based palette number: 1 selects palette[0] and 13 selects palette[12]. The value 0 is
    // accepted too and gives a plain grey, while 14 is refused.
    int colour;
    std::vector<int> edges;  // 1-based
};

// Holds a model as plain data and turns it into the text of a file. Nothing is validated, so a
// test can take a good model, spoil one member and get a file with exactly that defect.
struct RokBuilder {
    std::vector<std::array<float, 3>> points;
    std::vector<std::array<int, 2>> edges;  // 1-based point numbers
    std::vector<RokFace> faces;
    // Each entry is two colours of three components, which the importer averages. The importer
    // accepts 13 entries and refuses 12 or 14, so tests overwrite entries instead of adding them.
    std::vector<std::array<int, 6>> palette = std::vector<std::array<int, 6>>(13, {255, 255, 255, 255, 255, 255});
    std::string eol = "\r\n";

    std::string build() const {
        std::string s;
        auto line = [&](const std::string& text) { s += text + eol; };
        line("ROK model");
        line("POINT");
        for (std::size_t i = 0; i < points.size(); ++i) {
            // A point record is its 1-based number, four filler lines and three coordinates. The
            // importer checks that the numbers run without a gap.
            line(std::to_string(i + 1));
            for (int k = 0; k < 4; ++k) line("0");
            // to_string writes six decimals, so 1 becomes "1.000000". The tests that patch the
            // finished text rely on this: a coordinate can never be mistaken for a line holding a
            // bare whole number.
            for (float c : points[i]) line(std::to_string(c));
        }
        line("LINE0");
        for (const auto& e : edges) {
            line(std::to_string(e[0]));
            line(std::to_string(e[1]));
            line("0");
            line("0");
        }
        line("FACE0");
        for (std::size_t j = 0; j < faces.size(); ++j) {
            // A face record is corner count, colour, 1-based face number and then one line per
            // edge number, so a triangle takes six lines.
            line(std::to_string(faces[j].corners));
            line(std::to_string(faces[j].colour));
            line(std::to_string(j + 1));
            for (int e : faces[j].edges) line(std::to_string(e));
        }
        line("END00");
        // Stands between the end mark and the palette so that the importer has to pass over
        // unrelated lines to find PALC0.
        line("other data");
        line("PALC0");
        // The count is taken from the vector, so a palette of the wrong size is still consistent
        // within the file and is refused for its size alone.
        line(std::to_string(palette.size()));
        line("0");
        for (const auto& c : palette) {
            for (int v : c) line(std::to_string(v));
            line("0");
        }
        line(";ENDP0");
        return s;
    }
};

// A well-formed model of one triangle with colour 1, the starting point for most tests here. The
// first edge is a parameter because its direction must not change the corners.
RokBuilder triangle(std::array<int, 2> firstEdge = {1, 2}) {
    RokBuilder b;
    b.points = {{0, 0, 0}, {1, 4, 0}, {0, 1, 2}};
    b.edges = {firstEdge, {2, 3}, {3, 1}};
    b.faces = {{3, 1, {1, 2, 3}}};
    return b;
}

class RokImport : public ImportTest {
protected:
    bool import(const std::string& bytes) { return importRok(engine, 0, write("m.rok", bytes)); }
    // Follows the corner's index into the position array without checking ranges, so a test should
    // first know that the face exists.
    Vec3 corner(int face, int k) { return model().positions[model().faces[face].corners[k].position]; }
};

TEST_F(RokImport, TriangleCornersFollowItsEdges) {
    // Edge 2 is {2, 3}. Whether edge 1 is written {1, 2} or {2, 1}, point 2 is the shared one and
    // has to become the second corner, so both files must give the same model.
    for (auto firstEdge : {std::array<int, 2>{1, 2}, std::array<int, 2>{2, 1}}) {
        ASSERT_TRUE(import(triangle(firstEdge).build()));
        ASSERT_EQ(model().faceCount, 1);
        const Face& f = model().faces[0];
        EXPECT_EQ(f.cornerCount, 3);
        // corners are points 1, 2, 3 scaled by 10 with y negated
        EXPECT_FLOAT_EQ(corner(0, 0).x, 0);
        EXPECT_FLOAT_EQ(corner(0, 1).x, 10);
        EXPECT_FLOAT_EQ(corner(0, 1).y, -40);
        EXPECT_FLOAT_EQ(corner(0, 2).z, 20);
        for (int k = 0; k < 3; ++k) {
            // Corners index a block of positions that belongs to the face and do not share the
            // points of the file. Colours are laid out the same way.
            EXPECT_EQ(f.corners[k].position, k);
            EXPECT_EQ(f.corners[k].colour, k);
            EXPECT_EQ(f.corners[k].uv, 0);
        }
    }
    EXPECT_EQ(model().positionCount, 4);  // the triangle's fourth position stays empty
    EXPECT_EQ(model().colourCount, 4);
    EXPECT_EQ(model().uvCount, 1);
    EXPECT_EQ(model().vertexColours, 1);
    EXPECT_EQ(model().groups[0].displayMode, DisplayMode::Flat);
    EXPECT_EQ(model().groups[0].doubleSided, 1);
    EXPECT_FLOAT_EQ(model().faces[0].normal.z, 0);  // no normals are computed
}

// An edge may be written in either direction, so corners come from the points that neighbouring
// edges share. With edges {2, 1}, {3, 2}, {1, 3} the first two share point 2, which makes the
// corners 1, 2 and then 3, the other end of the second edge.
TEST_F(RokImport, EdgeToCornerRule) {
    struct Case {
        std::vector<std::array<int, 2>> edges;  // the face's edges A, B (, C)
        std::vector<int> corners;               // expected 1-based points
    } cases[] = {
        {{{1, 2}, {2, 3}, {3, 1}}, {1, 2, 3}},
        {{{2, 1}, {2, 3}, {3, 1}}, {1, 2, 3}},
        {{{1, 2}, {3, 2}, {3, 1}}, {1, 2, 3}},
        {{{2, 1}, {3, 2}, {1, 3}}, {1, 2, 3}},
        {{{1, 2}, {2, 3}, {3, 4}, {4, 1}}, {1, 2, 3, 4}},
        {{{1, 2}, {3, 2}, {4, 3}, {4, 1}}, {1, 2, 3, 4}},
        {{{4, 1}, {1, 2}, {2, 3}, {3, 4}}, {4, 1, 2, 3}},
        // A shares no point with B: A is taken as written
        {{{1, 2}, {3, 4}, {4, 1}}, {1, 2, 3}},
    };
    for (const Case& c : cases) {
        RokBuilder b;
        // Each point's x is its own number, so after scaling by 10 a corner's x tells which point
        // it is: 30 means point 3.
        b.points = {{1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}};
        b.edges = c.edges;
        std::vector<int> ring;
        // The face uses all listed edges in their order, numbered from 1.
        for (std::size_t e = 0; e < c.edges.size(); ++e) ring.push_back(static_cast<int>(e) + 1);
        b.faces = {{static_cast<int>(c.corners.size()), 0, ring}};
        ASSERT_TRUE(import(b.build()));
        for (std::size_t k = 0; k < c.corners.size(); ++k)
            EXPECT_FLOAT_EQ(corner(0, static_cast<int>(k)).x, 10.0f * c.corners[k]) << "case " << c.edges.size() << " k " << k;
    }
}

TEST_F(RokImport, PaletteColoursAverageTwoColours) {
    RokBuilder b = triangle();
    // White and black average to 127.5, which also shows that the result is not rounded to a whole
    // number.
    b.palette[0] = {255, 255, 255, 0, 0, 0};
    // The last entry, reached by colour 13. The averages are (10 + 50) / 2 = 30, (20 + 60) / 2 =
    // 40 and (30 + 70) / 2 = 50.
    b.palette[12] = {10, 20, 30, 50, 60, 70};
    b.faces = {{3, 1, {1, 2, 3}}, {3, 13, {1, 2, 3}}, {3, 0, {1, 2, 3}}};
    ASSERT_TRUE(import(b.build()));
    const Vec4 first = model().colours[model().faces[0].corners[1].colour];
    EXPECT_FLOAT_EQ(first.x, 127.5f);
    EXPECT_FLOAT_EQ(first.y, 127.5f);
    EXPECT_FLOAT_EQ(first.w, 255);
    const Vec4 last = model().colours[model().faces[1].corners[2].colour];
    EXPECT_NEAR(last.x, 30, 1e-4);
    EXPECT_NEAR(last.y, 40, 1e-4);
    EXPECT_NEAR(last.z, 50, 1e-4);
    const Vec4 zero = model().colours[model().faces[2].corners[0].colour];  // entry 0: all 128
    EXPECT_NEAR(zero.x, 128, 1e-4);
    // Every face takes four positions even when it is a triangle, so the second face starts at 4.
    EXPECT_EQ(model().faces[1].corners[0].position, 4);
}

TEST_F(RokImport, LineEndsAndLongLines) {
    RokBuilder lf = triangle();
    lf.eol = "\n";
    EXPECT_TRUE(import(lf.build()));
    RokBuilder lfcr = triangle();
    lfcr.eol = "\n\r";
    EXPECT_TRUE(import(lfcr.build()));
    RokBuilder cr = triangle();
    cr.eol = "\r";
    EXPECT_TRUE(import(cr.build()));
    // a coordinate of more than 19 characters spills into the next line and breaks the sequence
    RokBuilder longLine = triangle();
    // Makes the first coordinate of the file the first match of the search below. The replacement
    // has the same value and only more digits, so the refusal can come only from the length.
    longLine.points[0][0] = 1.0f;
    std::string text = longLine.build();
    text.replace(text.find("1.000000"), 8, "1.000000000000000000000");
    EXPECT_FALSE(import(text));
}

TEST_F(RokImport, BrokenFilesLeaveTheNewEmptyModel) {
    std::vector<std::string> cases;
    // Takes the builder by value, so b can be reset and changed for the next case without touching
    // the cases already stored.
    auto add = [&](RokBuilder b) { cases.push_back(b.build()); };
    {
        std::string t = triangle().build();
        t.replace(t.find("POINT"), 5, "PUNKT");
        cases.push_back(t);
    }
    {
        std::string t = triangle().build();
        // Cuts the file just before its closing mark, with all the data still present.
        cases.push_back(t.substr(0, t.find(";ENDP0")));
    }
    {
        std::string t = triangle().build();
        // The first line holding only "2" is the number of the second point, because coordinates
        // are written with decimals and the lines before it are 1 and 0.
        t.replace(t.find("\r\n2\r\n"), 5, "\r\n3\r\n");  // point numbers 1, 3
        cases.push_back(t);
    }
    {
        RokBuilder b = triangle();
        b.faces.push_back({3, 1, {1, 2, 3}});
        std::string t = b.build();
        // Each one-digit line takes three characters with its line end. The last four lines before
        // END00 are the second face's number and its three edges, so 12 characters back lies that
        // number.
        t.replace(t.find("END00") - 12, 3, "3\r\n");  // face numbers 1, 3
        cases.push_back(t);
    }
    RokBuilder b = triangle();
    // A face has at most four corners. The edge list is as long as the count says, so the count
    // itself is the only defect.
    b.faces[0].corners = 5;
    b.faces[0].edges = {1, 2, 3, 1, 2};
    add(b);
    b = triangle();
    b.faces[0].colour = 14;
    add(b);
    b = triangle();
    // Each number that refers to something is tried just outside its range: here edge 4 of 3, then
    // point 4 of 3, then point 0, which lies below the 1-based numbering.
    b.faces[0].edges = {1, 2, 4};
    add(b);
    b = triangle();
    b.edges[1] = {2, 4};
    add(b);
    b = triangle();
    b.edges[1] = {0, 3};
    add(b);
    b = triangle();
    b.palette.pop_back();
    add(b);
    b = triangle();
    b.palette.push_back({1, 1, 1, 1, 1, 1});
    add(b);
    cases.push_back("");
    for (const std::string& text : cases) {
        EXPECT_FALSE(import(text)) << text;
        EXPECT_TRUE(isNewEmptyModel());
    }
}

}  // namespace
}  // namespace qv
