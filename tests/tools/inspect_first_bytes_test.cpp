// inspect takes a file as the runtime does: by its first bytes before its extension.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/command_run.h"
#include "tests/support/temp_folder.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

TEST(InspectFirstBytes, AFileNamedForOneKindIsReadAsTheKindItHolds) {
    const fs::path dir = test::makeTempFolder("inspect-first-bytes");
    // A ZKV file under a .zkp name makes the name and the contents disagree. The second copy keeps
    // its true extension and shows that an honest name draws no remark.
    fs::copy_file(fs::path(QV_BIN_DIR) / "Data" / "Demo" / "Scene2.ZKV", dir / "scene.zkp");
    fs::copy_file(fs::path(QV_BIN_DIR) / "Data" / "Demo" / "stage.zkp", dir / "stage.zkp");
    const struct {
        const char* file;
        const char* said;  // on stderr; empty: nothing about the name
        const char* field;  // in the JSON
    } cases[] = {
        {"scene.zkp", "scene.zkp is named .zkp, but its first bytes show a 'zkv' file: read as zkv", "\"frameCount\""},
        {"stage.zkp", "", "\"groups\""},
    };
    for (const auto& c : cases) {
        const test::CommandRun run = test::runCommand(
            "cd '" + dir.string() + "' && " + test::toolCommand(std::string("inspect ") + c.file), dir / "stderr.txt");
        EXPECT_EQ(run.status, 0) << c.file << ": " << run.err;
        // An empty text marks the case where nothing should be said. It needs its own branch,
        // because find("") succeeds on every string and would check nothing.
        if (*c.said) {
            EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
        } else {
            // Only the fixed middle of the remark is searched for, so it is caught whichever kinds
            // it names.
            EXPECT_EQ(run.err.find("first bytes show"), std::string::npos) << run.err;
        }
        // The key, quotes included, shows which reader produced the JSON: frameCount for the
        // scene, groups for the model.
        EXPECT_NE(run.out.find(c.field), std::string::npos) << c.file << ": " << run.out.substr(0, 400);
    }
}

}  // namespace
}  // namespace qv
