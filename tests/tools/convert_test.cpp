// quorvane-tool convert: every importable format written as ZKP 2006000 loads back with the same content.
#include <filesystem>
#include <string>

#include "tests/support/real_data.h"
#include "assets/import/importers.h"
#include "assets/model_loader.h"
#include "tests/assets/import/import_fixture.h"
#include "tools/commands/convert_command.h"

namespace qv {
namespace {

using testing_support::ImportTest;

// Converts model files with runConvert, then loads source and result side by side in one engine
// and compares them field by field. The fixture lends its engine, its temporary folder and its
// decoders; toolServices passes a pointer to the fixture's codecs, so the services must not
// outlive the test. The source goes into slot 0 and the result into slot 1, which keeps both
// readable during the comparison. A second test checks the exit statuses for bad arguments and bad
// input.
class Convert : public ImportTest {
protected:
    // Loads a model by extension into slot `slot` of the test's engine.
    const ModelSlot* load(const std::string& path, int slot) {
        return loadModelByExtension(engine, slot, path) ? modelAt(engine, slot) : nullptr;
    }
    // What the tool hands a command: the same decoders the test's engine has.
    tools::ToolServices toolServices() {
        tools::ToolServices services;
        services.imageCodecs = &codecs;
        backends.attachTo(services.backends);
        return services;
    }
};

TEST_F(Convert, ZkpLoadsBackWithTheSameContent) {
    const std::string source = QV_SOURCE_DIR;
    const std::string real = qv::test::realDataDir();  // the real files too, where they are
    std::vector<std::string> inputs = {source + "/tests/fuzz_corpus/rok/quad_and_triangle.rok",
                                       source + "/tests/fuzz_corpus/mx/two_faces.mx",
                                       source + "/tests/fuzz_corpus/mqo/quad_tri_line.mqo"};
    // These files are added only where they exist, so without them the test still runs on the
    // three corpus files above.
    for (const char* f : {"/mqo-crlf/wertrain/soldier/soldier.mqo", "/lwo/nangtani/box1.5.lwo", "/dxf/assimp/rifle.dxf",
                          "/mqo-crlf/garlic/dsan.mqo", "/x/dxsdk/Tiger/tiger.x"}) {
        if (std::filesystem::exists(real + f)) inputs.push_back(real + f);
    }
    // Numbers the outputs converted0.zkp, converted1.zkp and so on, so no input is compared with
    // the result of an earlier one.
    int n = 0;
    for (const std::string& in : inputs) {
        const std::string out = (folder_ / ("converted" + std::to_string(n++) + ".zkp")).string();
        ASSERT_EQ(tools::runConvert({in, out}, toolServices()), 0) << in;
        const ModelSlot* a = load(in, 0);
        const ModelSlot* b = load(out, 1);
        ASSERT_NE(a, nullptr) << in;
        ASSERT_NE(b, nullptr) << out;
        EXPECT_EQ(b->version, 2006000);
        EXPECT_EQ(b->positionCount, a->positionCount) << in;
        EXPECT_EQ(b->normalCount, a->normalCount) << in;
        EXPECT_EQ(b->colourCount, a->colourCount) << in;
        EXPECT_EQ(b->uvCount, a->uvCount) << in;
        EXPECT_EQ(b->faceCount, a->faceCount) << in;
        EXPECT_EQ(b->groupCount, a->groupCount) << in;
        EXPECT_EQ(b->textureCount, a->textureCount) << in;
        EXPECT_EQ(b->vertexColours, a->vertexColours) << in;
        for (int t = 1; t < a->textureCount; ++t) EXPECT_EQ(b->textures[t].fileName, a->textures[t].fileName) << in;
        for (int g = 0; g < a->groupCount; ++g) {
            for (int c = 0; c < 4; ++c) EXPECT_EQ(b->groups[g].colour[c], a->groups[g].colour[c]) << in << " group " << g;
            EXPECT_EQ(b->groups[g].displayMode, a->groups[g].displayMode) << in;
            EXPECT_EQ(b->groups[g].doubleSided, a->groups[g].doubleSided) << in;
        }
        // The face counts were compared with EXPECT, which lets the test go on after a mismatch,
        // so the loop stops at the smaller count.
        for (int f = 0; f < a->faceCount && f < b->faceCount; ++f) {
            // Fatal, because the loop below indexes both corner lists by the count from the
            // source.
            ASSERT_EQ(b->faces[f].cornerCount, a->faces[f].cornerCount) << in << " face " << f;
            for (int k = 0; k < a->faces[f].cornerCount; ++k) {
                const int pa = a->faces[f].corners[k].position, pb = b->faces[f].corners[k].position;
                // The position index itself must survive, not just the point it leads to: a writer
                // that reorders or merges positions fails here.
                ASSERT_EQ(pb, pa) << in << " face " << f;
                EXPECT_EQ(b->positions[pb].x, a->positions[pa].x);
                EXPECT_EQ(b->positions[pb].z, a->positions[pa].z);
            }
        }
    }
}

// Status 2 stands for arguments refused as such (none, one, or an output not named .zkp), status 1
// for an input that is absent or cannot be read as a model.
TEST_F(Convert, RefusesBadArguments) {
    const std::string out = (folder_ / "out.zkp").string();
    EXPECT_EQ(tools::runConvert({}, toolServices()), 2);
    EXPECT_EQ(tools::runConvert({"a.mqo"}, toolServices()), 2);
    EXPECT_EQ(tools::runConvert({"a.mqo", (folder_ / "out.obj").string()}, toolServices()), 2);
    EXPECT_EQ(tools::runConvert({(folder_ / "absent.mqo").string(), out}, toolServices()), 1);
    EXPECT_EQ(tools::runConvert({write("bad.mqo", "Metasequoia Document\n"), out}, toolServices()), 1);
    // Both failing conversions above were given this path, so neither may leave a file there.
    EXPECT_FALSE(std::filesystem::exists(out));
}

}  // namespace
}  // namespace qv
