// The programs laid out as the package installs them (PREFIX/bin, PREFIX/lib/quorvane,
// PREFIX/share/quorvane) find their helpers and content from their own path, run from elsewhere.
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

// A hard link where the file system allows it (the programs are large), else a copy. Not a symbolic
// link: the program's own path would then be the build's.
void place(const fs::path& from, const fs::path& to) {
    fs::create_directories(to.parent_path());
    std::error_code ec;
    fs::create_hard_link(from, to, ec);
    if (ec) fs::copy_file(from, to, fs::copy_options::overwrite_existing);
}

std::string bytesOf(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class InstalledLayout : public ::testing::Test {
protected:
    void SetUp() override {
        root = test::makeTempFolder("installed-layout");
        prefix = root / "usr";
        const fs::path bin = QV_BIN_DIR;
        for (const char* program : {"quorvane", "quorvane-tool"}) place(bin / program, prefix / "bin" / program);
        for (const char* helper : {"quorvane-tool-full", "quorvane-media.so", "quorvane-codecs.so", "quorvane-render.so",
                                   "quorvane-shaders.so"})
            place(bin / helper, prefix / "lib/quorvane" / helper);
        fs::create_directories(prefix / "share/quorvane");
        fs::copy(bin / "Data", prefix / "share/quorvane/Data", fs::copy_options::recursive);
        fs::create_directories(root / "elsewhere");
    }
    void TearDown() override { fs::remove_all(root); }

    test::CommandRun run(const std::string& command) {
        return test::runCommand("cd '" + (root / "elsewhere").string() + "' && " + command, root / "err.txt");
    }

    fs::path root, prefix;
};

// The installed runtime plays the installed demo: the same last frame as the build's own.
TEST_F(InstalledLayout, RuntimePlaysTheInstalledDemo) {
    const std::string args = " --headless --fixed-step 16.667 --frames 30 --screenshot ";
    const test::CommandRun built = run(std::string(QV_BIN_DIR) + "/quorvane" + args + "built.png");
    ASSERT_EQ(built.status, 0) << built.err;
    const test::CommandRun installed = run("'" + (prefix / "bin/quorvane").string() + "'" + args + "installed.png");
    ASSERT_EQ(installed.status, 0) << installed.err;
    const std::string picture = bytesOf(root / "elsewhere/installed.png");
    ASSERT_FALSE(picture.empty());
    EXPECT_EQ(picture, bytesOf(root / "elsewhere/built.png"));
}

// The small tool opens its codec module and hands render to the full tool, both in PREFIX/lib/quorvane;
// the full tool's data folder is the installed one.
TEST_F(InstalledLayout, ToolFindsItsHelpersAndTheContent) {
    const std::string tool = "'" + (prefix / "bin/quorvane-tool").string() + "' ";
    const std::string shadow = (prefix / "share/quorvane/Data/System/shadow2d.png").string();
    const test::CommandRun picture = run(tool + "inspect '" + shadow + "' --texels texels.png");
    EXPECT_EQ(picture.status, 0) << picture.err;
    EXPECT_EQ(picture.err.find("cannot"), std::string::npos) << picture.err;
    EXPECT_TRUE(fs::file_size(root / "elsewhere/texels.png") > 0);

    const test::CommandRun frames = run(tool + "render --frames 2 --fixed-step 16.667 --out frames");
    EXPECT_EQ(frames.status, 0) << frames.err;
    EXPECT_TRUE(fs::exists(root / "elsewhere/frames/frame_00001.png")) << frames.err;
}

}  // namespace
}  // namespace qv
