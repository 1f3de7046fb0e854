// What the runtime says when what it was asked to play cannot be played: a bad data folder is an error
// before anything runs; a start file or a command-line model that cannot be read is named with the
// system's reason, the program goes on as the original did, and its exit status is 1.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "base/fs/path_resolver.h"
#include "tests/support/command_run.h"
#include "tests/support/temp_folder.h"
#include "tools/demo/demo_figure.h"
#include "tools/writers/zkp_writer.h"
#include "world/model_slot.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

using Outcome = test::CommandRun;

// The runtime headless for a few frames in `cwd`; arguments are passed as given (already quoted).
Outcome runtime(const fs::path& cwd, const std::string& arguments) { return test::runHeadlessRuntime(cwd, arguments); }

void writeFigure(const fs::path& path) {
    auto figure = std::make_unique<ModelSlot>();
    tools::buildDemoFigure(*figure, "figure.zki");
    ASSERT_TRUE(tools::writeZkpFile(*figure, 2006000, path.string())) << path;
}

TEST(StartFailures, ABadDataFolderIsAnErrorNamingItAndWhy) {
    const fs::path dir = test::makeTempFolder("start-data");
    test::writeFile(dir / "plain", "x");
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    fs::create_symlink(dir / "loop", dir / "loop");
    // Something the runtime would play if it fell back to the current folder.
    test::writeFile(dir / "Program.ZKS", "not a program");
    const struct {
        std::string data;
        const char* why;
    } cases[] = {
        {(dir / "missing").string(), "No such file or directory"},
        {"", "needs a folder name"},
        {(dir / "plain").string(), "is a file, not a folder"},
        {(dir / "fifo").string(), "is a FIFO, not a folder"},
        {(dir / "loop").string(), "Too many levels of symbolic links"},
    };
    for (const auto& c : cases) {
        const Outcome o = runtime(dir, "--data '" + c.data + "'");
        EXPECT_EQ(o.status, 2) << c.data << ": " << o.err;
        EXPECT_NE(o.err.find(c.why), std::string::npos) << c.data << ": " << o.err;
        if (!c.data.empty()) {
            EXPECT_NE(o.err.find(c.data), std::string::npos) << o.err;
        }
    }
}

TEST(StartFailures, AStartFileThatCannotBeReadIsNamedAndTheRunGoesOn) {
    const fs::path dir = test::makeTempFolder("start-files");
    const fs::path folderData = dir / "folder", fifoData = dir / "fifo";
    fs::create_directories(folderData / "Program.ZKS");
    fs::create_directories(fifoData);
    ASSERT_EQ(::mkfifo((fifoData / "Program.ZKS").c_str(), 0600), 0);
    const struct {
        fs::path data;
        const char* why;
    } cases[] = {{folderData, "Program.ZKS: it is a folder"}, {fifoData, "Program.ZKS: it is a FIFO"}};
    for (const auto& c : cases) {
        const Outcome o = runtime(dir, "--data '" + c.data.string() + "'");
        EXPECT_EQ(o.status, 1) << o.err;  // -1 would be the timeout of a blocked open
        EXPECT_NE(o.err.find(c.why), std::string::npos) << o.err;
    }
}

TEST(StartFailures, ACommandLineModelThatCannotBeUsedIsNamedAndTheRunGoesOn) {
    const fs::path dir = test::makeTempFolder("start-model");
    fs::create_directories(dir / "Data");
    const std::string data = "--data '" + (dir / "Data").string() + "' ";
    test::writeFile(dir / "model.mqo", "Metasequoia Document\r\n");

    Outcome o = runtime(dir, data + "missing.zkp");
    EXPECT_EQ(o.status, 1);
    EXPECT_NE(o.err.find("missing.zkp を開くことができませんでした。"), std::string::npos) << o.err;
    EXPECT_NE(o.err.find("No such file or directory"), std::string::npos) << o.err;

    o = runtime(dir, data + "model.mqo");
    EXPECT_EQ(o.status, 1);
    EXPECT_NE(o.err.find("takes ZKP models only"), std::string::npos) << o.err;
    EXPECT_NE(o.err.find("quorvane-tool convert"), std::string::npos) << o.err;
}

// Command-line paths are Linux paths: bytes that are not UTF-8 and backslashes are kept, and a relative
// path is taken from the current folder, not the data folder.
TEST(StartFailures, CommandLinePathsAreLinuxPathsFirst) {
    const fs::path dir = test::makeTempFolder("start-paths");
    fs::create_directories(dir / "Data");
    const std::string data = "--data '" + (dir / "Data").string() + "' ";
    const std::string sjisName = "\x83\x82\x83\x66\x83\x8B.zkp";  // "モデル" in Shift-JIS: not UTF-8
    const std::string backslashName = "a\\b.zkp";
    writeFigure(dir / sjisName);
    writeFigure(dir / backslashName);
    for (const std::string& name : {sjisName, backslashName}) {
        const Outcome o = runtime(dir, data + "'" + name + "'");
        EXPECT_EQ(o.status, 0) << o.err;
        EXPECT_EQ(o.err.find("開くことができませんでした"), std::string::npos) << o.err;
    }
    // The same name in the data folder only is found there as a content path, when nothing here has it.
    writeFigure(dir / "Data" / "only-in-data.zkp");
    EXPECT_EQ(runtime(dir, data + "only-in-data.zkp").status, 0);
}

TEST(StartFailures, RunScriptOnARefusedProgramExitsOne) {
    const fs::path dir = test::makeTempFolder("start-run-script");
    test::writeFile(dir / "Program.ZKS", "ZKS not a program at all");
    const std::string command = std::string(QV_BIN_DIR) + "/quorvane-tool run-script '" + (dir / "Program.ZKS").string() +
                                "' --steps 2 --json >/dev/null 2>&1";
    const int raw = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(raw));
    EXPECT_EQ(WEXITSTATUS(raw), 1);
}

}  // namespace
}  // namespace qv
