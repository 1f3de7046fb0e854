// inspect on the real sounds, music, videos and playlists: each is read, or refused with its reason,
// as its row of the manifest says the player plays or refuses it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/support/command_run.h"
#include "tests/support/real_data.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

// Rows are tab-separated: kind, path below the data folder, then the verdict. Only the word "play"
// in the third cell expects status 0 and no "refused"; any other word expects status 1 and a
// reason that is not empty.
TEST(InspectMediaRealData, EverySoundMusicAndVideoIsReadOrRefusedAsItsRowSays) {
    QV_NEEDS_REAL_DATA();
    const fs::path root = test::realDataDir();
    std::ifstream manifest(root / "MANIFEST.tsv");
    ASSERT_TRUE(manifest) << root;
    std::string row;
    std::getline(manifest, row);  // the header
    int checked = 0;
    while (std::getline(manifest, row)) {
        std::vector<std::string> cells;
        std::stringstream cellsOf(row);
        for (std::string cell; std::getline(cellsOf, cell, '\t');) cells.push_back(cell);
        // Blank or short rows are passed over, since the verdict is read from cells[2] below.
        if (cells.size() < 3) continue;
        const std::string& kind = cells[0];
        if (kind != "wav" && kind != "mid" && kind != "rmi" && kind != "avi" && kind != "asf" && kind != "mpg" && kind != "asx")
            continue;
        const bool plays = cells[2] == "play";
        const std::string path = (root / cells[1]).string();
        const test::CommandRun run = test::runCommand(test::toolCommand("inspect '" + path + "'"));
        // With exceptions off, output that is not JSON gives a discarded value, so the assertion
        // below fails with the path and the first 200 characters instead of a throw.
        const auto j = nlohmann::json::parse(run.out, nullptr, false);
        ASSERT_TRUE(j.is_object()) << path << ": " << run.out.substr(0, 200);
        EXPECT_EQ(run.status, plays ? 0 : 1) << path << ": " << j.value("refused", std::string());
        EXPECT_EQ(j.contains("refused"), !plays) << path;
        if (!plays) {
            EXPECT_FALSE(j.value("refused", std::string()).empty()) << path;
        }
        ++checked;
    }
    // Without this count, a manifest with no row of these kinds would pass with nothing checked.
    EXPECT_GT(checked, 0) << "no sound, music or video row in " << root / "MANIFEST.tsv";
}

}  // namespace
}  // namespace qv
