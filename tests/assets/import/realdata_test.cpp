// Files written by other people's tools: each imports with the counts its content gives under the
// importers' rules (worked out from the files themselves), or is refused and leaves the new empty model.
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "tests/support/real_data.h"
#include "assets/import/importers.h"
#include "world/file_ops.h"
#include "tests/assets/import/import_fixture.h"

namespace qv {
namespace {

using testing_support::ImportTest;

// One expectation row. The path is relative to the real data folder. The four counts are exact
// values and are compared only when imports is true, so the zeros in the rows of refused files are
// never looked at.
struct RealFile {
    const char* path;
    bool imports;
    int positions, faces, groups, textures;
};

// textures: entries of the texture table in use, entry 0 included.
const RealFile kFiles[] = {
    {"lwo/assimp/ConcavePolygon.lwo", true, 64, 64, 1, 1},
    {"lwo/assimp/bluewithcylindrictexz.lwo", true, 8, 6, 1, 1},
    {"lwo/assimp/boxuv.lwo", false, 0, 0, 0, 0},
    {"lwo/assimp/empty.lwo", false, 0, 0, 0, 0},
    {"lwo/assimp/simple_cube.lwo", false, 0, 0, 0, 0},
    {"lwo/assimp/sphere_with_mat_gloss_10pc.lwo", true, 266, 288, 1, 1},
    {"lwo/assimp/sphere_with_mat_gloss_50pc.lwo", true, 266, 288, 1, 1},
    {"lwo/java3d/greenball.lwo", true, 266, 528, 1, 1},
    {"lwo/nangtani/box0.5.lwo", true, 8, 6, 1, 1},
    {"lwo/nangtani/box1.5.lwo", true, 8, 6, 6, 1},
    {"dxf/assimp/lineTest.dxf", true, 8, 2, 1, 1},
    {"dxf/assimp/points.dxf", false, 0, 0, 0, 0},
    {"dxf/assimp/rifle.dxf", true, 2288, 572, 1, 1},
    {"dxf/assimp/wuson.dxf", false, 0, 0, 0, 0},
    {"dxf/ezdxf/3dface.dxf", true, 184, 46, 1, 1},
    {"dxf/ezdxf/Minimal_DXF_AC1006.dxf", true, 8, 2, 1, 1},
    {"dxf/libredwg/2000/entities-3d.dxf", true, 4, 1, 1, 1},
    {"dxf/libredwg/example_r14.dxf", true, 8, 2, 1, 1},
    {"dxf/libredwg/r10/entities.dxf", true, 4, 1, 1, 1},
    {"dxf/libredwg/r11/entities-3d.dxf", true, 4, 1, 1, 1},
    {"dxf/libredwg/r9/entities.dxf", false, 0, 0, 0, 0},
    {"mqo/binzume/autocsg_sample.mqo", false, 0, 0, 0, 0},
    {"mqo/garlic/d-chan.mqo", false, 0, 0, 0, 0},
    {"mqo/garlic/dsan.mqo", false, 0, 0, 0, 0},
    {"mqo/gorya/arrow.mqo", true, 15, 18, 3, 1},
    {"mqo/kattun/board.mqo", false, 0, 0, 0, 0},
    {"mqo/kattun/board2.mqo", false, 0, 0, 0, 0},
    {"mqo/kattun/maid_face_blink.mqo", false, 0, 0, 0, 0},
    {"mqo/kattun/maid_leftarm.mqo", false, 0, 0, 0, 0},
    {"mqo/kattun/maid_rightleg.mqo", false, 0, 0, 0, 0},
    {"mqo/kattun/room.mqo", false, 0, 0, 0, 0},
    {"mqo/psc/hqsphere.mqo", false, 0, 0, 0, 0},
    {"mqo/psc/mug.mqo", false, 0, 0, 0, 0},
    {"mqo/psc/torus.mqo", false, 0, 0, 0, 0},
    {"mqo/pymeshio/cube.mqo", true, 8, 6, 6, 2},
    {"mqo/wanwan/cube.mqo", true, 8, 6, 1, 1},
    {"mqo/wanwan/cube02.mqo", true, 8, 12, 1, 1},
    {"mqo/wanwan/includexml.mqo", true, 8, 6, 1, 1},
    {"mqo/wanwan/medaka/medaka.mqo", true, 255, 229, 1, 2},
    {"mqo/wertrain/dice.mqo", false, 0, 0, 0, 0},
    {"mqo/wertrain/soldier/soldier.mqo", false, 0, 0, 0, 0},
    {"mqo-crlf/garlic/d-chan.mqo", true, 376, 403, 3, 1},
    {"mqo-crlf/garlic/dsan.mqo", true, 1825, 1792, 10, 1},
    {"mqo-crlf/kattun/board.mqo", true, 4, 1, 1, 1},
    {"mqo-crlf/kattun/board2.mqo", true, 212, 225, 1, 1},
    {"mqo-crlf/kattun/maid_face_blink.mqo", true, 238, 261, 69, 4},
    {"mqo-crlf/kattun/maid_leftarm.mqo", true, 231, 232, 69, 4},
    {"mqo-crlf/kattun/maid_rightleg.mqo", true, 397, 402, 69, 4},
    {"mqo-crlf/kattun/room.mqo", true, 1859, 1923, 8, 1},
    {"mqo-crlf/psc/hqsphere.mqo", true, 872, 1740, 1, 1},
    {"mqo-crlf/psc/mug.mqo", true, 1025, 1978, 1, 1},
    {"mqo-crlf/psc/torus.mqo", true, 900, 1800, 1, 1},
    {"mqo-crlf/wertrain/dice.mqo", true, 8, 6, 1, 2},
    {"mqo-crlf/wertrain/soldier/soldier.mqo", true, 306, 356, 5, 3},
};

std::string realdata() { return qv::test::realDataDir(); }

// Chooses the importer from the extension, ignoring case, and loads into slot 0. An extension
// without an importer records a test failure as well as returning false, because false alone would
// agree with a row that expects a refusal and the test would pass.
bool importByExtension(Engine& engine, const std::string& path) {
    const std::string ext = extensionOf(path);
    if (equalsIgnoringCase(ext, "mqo")) return importMqo(engine, 0, path);
    if (equalsIgnoringCase(ext, "lwo")) return importLwo(engine, 0, path);
    if (equalsIgnoringCase(ext, "dxf")) return importDxf(engine, 0, path);
    ADD_FAILURE() << "no importer for " << path;
    return false;
}

// Joins the import fixture, which supplies the engine, model() and isNewEmptyModel(), with one
// table row as the test parameter.
class RealData : public ImportTest, public ::testing::WithParamInterface<RealFile> {};

TEST_P(RealData, ImportsWithTheCountsOfItsContent) {
    QV_NEEDS_REAL_DATA();
    const RealFile& f = GetParam();
    const std::string path = realdata() + "/" + f.path;
    // Checked before the import so that a file absent from the data folder is reported as such.
    // Otherwise a row that expects a refusal could be satisfied by a file that was never there.
    ASSERT_TRUE(std::filesystem::exists(path)) << path;
    EXPECT_EQ(importByExtension(engine, path), f.imports);
    // A refused file has no counts to compare. What matters is that nothing half-read stays in the
    // slot, so the test ends after checking for the new empty model.
    if (!f.imports) {
        EXPECT_TRUE(isNewEmptyModel());
        return;
    }
    const ModelSlot& m = model();
    EXPECT_EQ(m.positionCount, f.positions);
    EXPECT_EQ(m.faceCount, f.faces);
    EXPECT_EQ(m.groupCount, f.groups);
    EXPECT_EQ(m.textureCount, f.textures);
    // The model keeps the full path that was handed to the importer, not the shorter path of the
    // table row.
    EXPECT_EQ(m.fileName, path);
    EXPECT_EQ(m.rebuild, 1);
    // Counts can be right while the faces point outside the arrays, so the indices of every corner
    // are checked too. The assertions stop at the first bad one, which keeps a broken model of
    // many faces from flooding the output.
    for (int i = 0; i < m.faceCount; ++i) {
        const Face& face = m.faces[i];
        ASSERT_GE(face.cornerCount, 1);
        ASSERT_LE(face.cornerCount, 4);
        ASSERT_GE(face.group, 0);
        ASSERT_LT(face.group, m.groupCount);
        for (int k = 0; k < face.cornerCount; ++k) {
            ASSERT_LT(face.corners[k].position, m.positionCount);
            ASSERT_GE(face.corners[k].position, 0);
            // Index 0 is accepted even when the model has no colours or no texture coordinates:
            // with a count of 0 the bound becomes max(0, 1) = 1, so 0 passes and 1 fails. The next
            // line does the same for uv.
            ASSERT_LT(face.corners[k].colour, std::max(m.colourCount, 1));
            ASSERT_LT(face.corners[k].uv, std::max(m.uvCount, 1));
        }
    }
}

// Makes one test per table row. Test names may hold only letters, digits and underscores and must
// be unique, so "dxf/assimp/points.dxf" becomes "dxf_assimp_points_dxf". Two paths that differ
// only in punctuation would clash.
INSTANTIATE_TEST_SUITE_P(Files, RealData, ::testing::ValuesIn(kFiles), [](const auto& info) {
    std::string name = info.param.path;
    for (char& c : name) {
        // The cast is needed because isalnum is undefined for negative values, which a plain char
        // above 127 can have.
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    }
    return name;
});

// Every model file of the three formats in the manifest is in the table, with the manifest's verdict.
TEST(RealDataManifest, TableCoversEveryModelFile) {
    QV_NEEDS_REAL_DATA();
    std::ifstream manifest(realdata() + "/MANIFEST.tsv");
    ASSERT_TRUE(manifest) << "no manifest at " << realdata();
    std::string line;
    // The first line is dropped unread as the heading, so the files must start on the second line
    // of the manifest.
    std::getline(manifest, line);
    int rows = 0;
    while (std::getline(manifest, line)) {
        std::istringstream fields(line);
        // Only the first three tab-separated columns are used. A line with fewer leaves the
        // remaining strings empty, and an empty verdict counts as a refusal below.
        std::string format, path, expect;
        std::getline(fields, format, '\t');
        std::getline(fields, path, '\t');
        std::getline(fields, expect, '\t');
        if (format != "mqo" && format != "lwo" && format != "dxf") continue;
        // Texture rows share the format name of the models they belong to but are not models. They
        // have to be skipped before the row is counted, or the comparison of sizes at the end
        // would fail.
        if (expect == "texture") continue;
        ++rows;
        const RealFile* found = nullptr;
        for (const RealFile& f : kFiles) {
            if (path == f.path) found = &f;
        }
        ASSERT_NE(found, nullptr) << path;
        EXPECT_EQ(found->imports, expect == "import") << path;
    }
    // The loop proves that each manifest row has a table row. The equal counts cover the other
    // direction: a table row that the manifest no longer lists makes the table longer than rows.
    EXPECT_EQ(rows, static_cast<int>(std::size(kFiles)));
}

}  // namespace
}  // namespace qv
