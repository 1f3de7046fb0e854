// DXF drawings: 3DFACE corner order, the group-code sequence and the 19-character line rule.
#include <filesystem>
#include <string>

#include "assets/import/importers.h"
#include "tests/assets/import/import_fixture.h"
#include "world/engine_state.h"

namespace qv {
namespace {

using testing_support::ImportTest;

// One 3DFACE with the points (i, 10 + i, 20 + i) for corner i = 1..4, its corners written in `order`.
std::string face(int shift = 0, const char* codeIndent = "", std::initializer_list<int> order = {0, 1, 2, 3}) {
    std::string s = "  0\n3DFACE\n  8\n0\n";
    const char* axes[3] = {"1", "2", "3"};
    for (int corner : order) {
        for (int axis = 0; axis < 3; ++axis) {
            s += std::string(codeIndent) + axes[axis] + std::to_string(corner) + "\n";
            s += std::to_string(shift + (corner + 1) + 10 * axis) + ".0\n";
        }
    }
    return s;
}

std::string drawing(const std::string& entities) {
    return "  0\nSECTION\n  2\nENTITIES\n" + entities + "  0\nENDSEC\n  0\nEOF\n";
}

class DxfImport : public ImportTest {
protected:
    bool import(const std::string& bytes) { return importDxf(engine, 0, write("m.dxf", bytes)); }
};

TEST_F(DxfImport, CornersAreStoredInTheOrderP3P2P1P4) {
    ASSERT_TRUE(import(drawing(face())));
    ASSERT_EQ(model().positionCount, 4);
    ASSERT_EQ(model().faceCount, 1);
    const int order[4] = {3, 2, 1, 4};
    for (int k = 0; k < 4; ++k) {
        EXPECT_FLOAT_EQ(model().positions[k].x, order[k]);
        EXPECT_FLOAT_EQ(model().positions[k].y, 10 + order[k]);
        EXPECT_FLOAT_EQ(model().positions[k].z, 20 + order[k]);
        EXPECT_EQ(model().faces[0].corners[k].position, k);
    }
    EXPECT_EQ(model().faces[0].cornerCount, 4);
    EXPECT_EQ(model().groups[0].displayMode, DisplayMode::Flat);
    EXPECT_EQ(model().groups[0].doubleSided, 1);
    EXPECT_FLOAT_EQ(model().groups[0].colour[0], 200);
    EXPECT_EQ(model().colourCount, 1);
    EXPECT_EQ(model().uvCount, 1);
}

TEST_F(DxfImport, TwoFacesUseFourPositionsEach) {
    ASSERT_TRUE(import(drawing(face() + "  0\nLINE\n 10\n5\n" + face(100))));
    ASSERT_EQ(model().faceCount, 2);
    ASSERT_EQ(model().positionCount, 8);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(model().faces[1].corners[k].position, 4 + k);
    EXPECT_FLOAT_EQ(model().positions[4].x, 103);
    EXPECT_EQ(model().faces[1].group, 0);
}

TEST_F(DxfImport, BlanksAreRemovedAndCarriageReturnsDropped) {
    std::string crlf;
    for (char c : drawing(face(0, "   \t"))) {
        if (c == '\n') crlf += '\r';
        crlf += c;
    }
    ASSERT_TRUE(import(crlf));
    EXPECT_FLOAT_EQ(model().positions[0].x, 3);
    // blank lines between codes and values are skipped
    std::string spaced = drawing(face());
    spaced.insert(spaced.find("\n11\n"), "\n   \n\t\n");
    ASSERT_TRUE(import(spaced));
    EXPECT_FLOAT_EQ(model().positions[1].x, 2);
}

TEST_F(DxfImport, BrokenCodeSequencesFailTheWholeImport) {
    const std::string reordered = face(0, "", {0, 3, 1, 2});  // 10 20 30 13 23 33 11 ...
    std::string longValue = face();
    longValue.replace(longValue.find("2.0\n"), 4, "2.000000000000000000001\n");  // 23 characters
    std::string noZ = face();
    for (std::string code : {"30", "31", "32", "33"}) {
        const std::size_t p = noZ.find(code + "\n");
        noZ.erase(p, noZ.find('\n', p + 3) + 1 - p);
    }
    const std::string cases[] = {
        drawing(face() + reordered),  // the good first face is not kept either
        drawing(longValue),
        drawing(noZ),
        drawing("  0\nPOINT\n 10\n1.0\n 20\n2.0\n 30\n3.0\n"),
        drawing(face()).substr(0, drawing(face()).find("23\n")),  // ends inside the face
        "  0\n3DFACE\n  8\n0\n",  // no 10 code
        "",
    };
    for (const std::string& bytes : cases) {
        EXPECT_FALSE(import(bytes)) << bytes;
        EXPECT_TRUE(isNewEmptyModel());
    }
}

TEST_F(DxfImport, LongLinesAreReadAsSeveralLines) {
    // a value of exactly 19 characters is read whole; its line feed comes as an empty line, skipped
    std::string exact = face();
    exact.replace(exact.find("2.0\n"), 4, "2.00000000000000000\n");
    ASSERT_TRUE(import(drawing(exact)));
    EXPECT_FLOAT_EQ(model().positions[1].x, 2);
    // "3DFACE" preceded by blanks that make the raw line longer than 19 characters is cut: not a 3DFACE
    ASSERT_FALSE(import(drawing("                3DFACE\n")));
}

}  // namespace
}  // namespace qv

namespace qv {
namespace {

TEST_F(DxfImport, FaceLimitCountsEvery3DFaceLine) {
    // 65000 faces import; one more 3DFACE line, even one that is never read as a face, refuses the file
    std::string many = "  0\nSECTION\n";
    many.reserve(65001 * 120);
    for (int i = 0; i < 65000; ++i) many += "0\n3DFACE\n10\n0\n20\n0\n30\n0\n11\n1\n21\n0\n31\n0\n12\n1\n22\n1\n32\n0\n13\n0\n23\n1\n33\n0\n";
    ASSERT_TRUE(import(many));
    EXPECT_EQ(model().faceCount, 65000);
    EXPECT_EQ(model().positionCount, 260000);
    ASSERT_FALSE(import(many + "0\n3DFACE\n"));
    EXPECT_TRUE(isNewEmptyModel());
}

}  // namespace
}  // namespace qv

namespace qv {
namespace {

// A file is read in pieces: lines, CR LF pairs and 19-character cuts that fall across the pieces read
// the same as from the whole text at once.
TEST_F(DxfImport, AFileReadInPiecesReadsAsTheWholeText) {
    for (const char* newline : {"\n", "\r\n"}) {
        SCOPED_TRACE(newline[0] == '\r' ? "CR LF" : "LF");
        std::string entities;
        for (int f = 0; f < 3000; ++f) entities += face(f, f % 3 == 0 ? "      " : "");
        std::string text = drawing(entities);
        if (newline[0] == '\r') {
            std::string crlf;
            for (char c : text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
            text = crlf;
        }
        for (int shift = 0; shift < 3; ++shift) {  // move every piece boundary by a byte or two
            const std::string bytes = std::string(shift, ' ') + "\n" + text;
            ASSERT_TRUE(importDxfBytes(engine, 1, "whole.dxf", bytes));
            ASSERT_TRUE(import(bytes));
            const ModelSlot& whole = *engine.state().modelSlots[1];
            ASSERT_EQ(model().faceCount, 3000);
            ASSERT_EQ(model().positionCount, whole.positionCount);
            for (int k = 0; k < whole.positionCount; ++k) {
                EXPECT_EQ(model().positions[k].x, whole.positions[k].x) << k;
                EXPECT_EQ(model().positions[k].z, whole.positions[k].z) << k;
            }
        }
    }
}

// A drawing with more faces than a model holds is refused once the limit is passed; what follows (here
// 4 GiB of a sparse file) is never read.
TEST_F(DxfImport, ADrawingPastTheFaceLimitIsRefusedBeforeItsEnd) {
    std::string entities;
    const std::string one = face();
    entities.reserve(one.size() * 65001);
    for (int f = 0; f < 65001; ++f) entities += one;
    const std::string path = write("big.dxf", drawing(entities));
    std::filesystem::resize_file(path, std::filesystem::file_size(path) + (std::uintmax_t{4} << 30));
    EXPECT_FALSE(importDxf(engine, 0, path));
    EXPECT_EQ(model().faceCount, 0);
}

}  // namespace
}  // namespace qv
