// quorvane-tool inspect shows the models of the five formats with the counts their import gives.
#include <cstdio>
#include <string>

#include <nlohmann/json.hpp>

#include "assets/model_loader.h"
#include "tests/assets/import/import_fixture.h"
#include "tests/support/command_run.h"

namespace qv {
namespace {

using testing_support::ImportTest;

// The exit status is dropped here. A failed run shows up below as text that does not parse or as a
// read that is not true.
std::string runTool(const std::string& args) { return test::runCommand(test::toolCommand(args)).out; }

class InspectImported : public ImportTest {};

// The expected counts are not written down. Each file is also loaded in this process and the
// tool's JSON is compared with that slot, so a changed corpus file needs no new numbers here.
TEST_F(InspectImported, EveryFormatShowsTheCountsOfItsImport) {
    const std::string source = QV_SOURCE_DIR;
    const std::string files[] = {source + "/tests/fuzz_corpus/mqo/quad_tri_line.mqo",
                                 source + "/tests/fuzz_corpus/lwo/two_surfaces.lwo",
                                 source + "/tests/fuzz_corpus/dxf/two_faces.dxf",
                                 source + "/tests/fuzz_corpus/rok/quad_and_triangle.rok",
                                 source + "/tests/fuzz_corpus/mx/two_faces.mx"};
    for (const std::string& file : files) {
        const std::string out = runTool("inspect '" + file + "'");
        const auto json = nlohmann::json::parse(out, nullptr, false);
        ASSERT_FALSE(json.is_discarded()) << file << ": " << out.substr(0, 200);
        // A missing "read" counts as false, so JSON of another shape fails here and not at the
        // counts.
        ASSERT_TRUE(json.value("read", false)) << file;
        // Each file is loaded into slot 0 in turn, so the model has to be looked up after this
        // load and compared before the next.
        ASSERT_TRUE(loadModelByExtension(engine, 0, file)) << file;
        const ModelSlot& m = model();
        // Without faces, two empty imports could agree on zeros and prove nothing.
        ASSERT_GT(m.faceCount, 0) << file;
        const auto& counts = json["model"]["counts"];
        EXPECT_EQ(counts["positions"], m.positionCount) << file;
        EXPECT_EQ(counts["faces"], m.faceCount) << file;
        EXPECT_EQ(counts["groups"], m.groupCount) << file;
        EXPECT_EQ(counts["textures"], m.textureCount) << file;
        EXPECT_EQ(counts["colours"], m.colourCount) << file;
        EXPECT_EQ(counts["uvs"], m.uvCount) << file;
        EXPECT_EQ(json["model"]["flags"]["vertexColours"], m.vertexColours) << file;
        // This flag is compared with a fixed 1, not with the slot: it is expected for all five
        // formats.
        EXPECT_EQ(json["model"]["flags"]["rebuild"], 1) << file;
    }
}

}  // namespace
}  // namespace qv
