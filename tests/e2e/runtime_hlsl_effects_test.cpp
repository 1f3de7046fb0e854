// The runtime compiles effect files in the Direct3D 9 syntax that content ships in its System folder: a
// copy of the demo with our HLSL versions of the path's files draws the built-in files' frame, and an
// edit of one shows in the frame.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/support/command_run.h"
#include "tests/support/temp_folder.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

std::string bytesOf(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Frame 120 of the data folder through the effect path, as PNG bytes.
std::string effectFrame(const fs::path& data, const fs::path& shot) {
    const test::CommandRun run = test::runCommand("'" + std::string(QV_BIN_DIR) + "/quorvane' --data '" + data.string() +
                                                      "' --effects --headless --fixed-step 16.667 --frames 120 --screenshot '" +
                                                      shot.string() + "' >/dev/null",
                                                  shot.string() + ".err");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err.find("ERROR"), std::string::npos) << run.err;
    return bytesOf(shot);
}

TEST(RuntimeHlslEffects, TheDemosHlslFilesDrawItsFrameAndAnEditShows) {
    const fs::path dir = test::makeTempFolder("runtime-hlsl");
    const fs::path data = dir / "Data";
    fs::copy(fs::path(QV_BIN_DIR) / "Data", data, fs::copy_options::recursive);
    const std::string builtIn = effectFrame(data, dir / "own.png");
    ASSERT_FALSE(builtIn.empty());

    const fs::path hlsl = fs::path(QV_SOURCE_DIR) / "tests" / "data" / "hlsl";
    for (const char* file : {"HLSL_2D.fx", "HLSL_3D.fx"})
        fs::copy_file(hlsl / file, data / "System" / file, fs::copy_options::overwrite_existing);
    EXPECT_EQ(effectFrame(data, dir / "hlsl.png"), builtIn) << "the HLSL files do not draw the built-in files' frame";

    std::string text = bytesOf(hlsl / "HLSL_2D.fx");
    const std::string from = "float edge = 1.0 - 0.35";
    ASSERT_NE(text.find(from), std::string::npos);
    text.replace(text.find(from), from.size(), "float edge = 1.0 - 0.95");
    test::writeFile(data / "System" / "HLSL_2D.fx", text);
    EXPECT_NE(effectFrame(data, dir / "edited.png"), builtIn) << "the edited effect file does not show";
}

}  // namespace
}  // namespace qv
