// The programs never leave a file truncated or destroyed: a write that fails (a full disk, a file size
// limit) keeps the old file, says why, and ends with status 1; outputs that cannot be written are
// refused before the work starts.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "base/fs/path_resolver.h"
#include "tests/support/temp_folder.h"
#include "tools/demo/demo_figure.h"
#include "tools/writers/zkp_writer.h"
#include "world/model_slot.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

struct ProgramRun {
    int status = -1;
    std::string err;
};

// Runs a shell command with stderr kept in a file; the status is the exit status (-1 for a signal).
ProgramRun run(const std::string& command, const fs::path& dir) {
    const fs::path err = dir / "stderr.txt";
    const std::string full = "timeout 60 sh -c '" + command + "' 2>'" + err.string() + "'";
    const int raw = std::system(full.c_str());
    ProgramRun r;
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    readContentFile(err.string(), r.err);
    fs::remove(err);
    return r;
}

std::string contents(const fs::path& p) {
    std::string bytes;
    EXPECT_TRUE(readContentFile(p.string(), bytes)) << p;
    return bytes;
}

std::size_t entriesIn(const fs::path& dir) {
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir)) ++n;
    return n;
}

const std::string kTool = std::string(QV_BIN_DIR) + "/quorvane-tool";
const std::string kRuntime = std::string(QV_BIN_DIR) + "/quorvane";
const std::string kProgram = std::string(QV_BIN_DIR) + "/ScriptDemo/Program.ZKS";

// A file size limit of 1 KiB, with the signal it raises ignored so the write itself fails.
const std::string kSmallFiles = "trap \"\" XFSZ; ulimit -f 1; exec ";

TEST(FailedWrites, StandardOutputOnAFullDiskIsAFailure) {
    const fs::path dir = test::makeTempFolder("writes-stdout");
    const struct {
        std::string command;
    } cases[] = {{kTool + " disasm " + kProgram}, {kTool + " inspect " + kProgram}, {kTool + " --version"},
                 {kRuntime + " --version"}, {kRuntime + " --help"}};
    for (const auto& c : cases) {
        const ProgramRun r = run(c.command + " >/dev/full", dir);
        EXPECT_EQ(r.status, 1) << c.command;
        EXPECT_NE(r.err.find("No space left on device"), std::string::npos) << c.command << ": " << r.err;
    }
}

TEST(FailedWrites, AConvertOverItsOwnInputFailingHalfwayKeepsTheInput) {
    const fs::path dir = test::makeTempFolder("writes-convert");
    auto figure = std::make_unique<ModelSlot>();
    tools::buildDemoFigure(*figure, "figure.zki");
    const fs::path model = dir / "figure.zkp";
    ASSERT_TRUE(tools::writeZkpFile(*figure, 2006000, model.string()));
    const std::string before = contents(model);
    ASSERT_GT(before.size(), 4096u);  // larger than the limit below

    const ProgramRun r = run(kSmallFiles + kTool + " convert " + model.string() + " " + model.string(), dir);
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("File too large"), std::string::npos) << r.err;
    EXPECT_EQ(contents(model), before);
    EXPECT_EQ(entriesIn(dir), 1u);  // no temporary left beside it

    // The same through the script assembler's output.
    const fs::path source = dir / "program.txt";
    ASSERT_EQ(run(kTool + " disasm " + kProgram + " -o " + source.string(), dir).status, 0);
    const fs::path target = dir / "Program.ZKS";
    test::writeFile(target, std::string(3000, 'o'));
    const ProgramRun small = run(kSmallFiles + kTool + " asm " + source.string() + " -o " + target.string(), dir);
    if (contents(kProgram).size() > 1024) {
        EXPECT_EQ(small.status, 1);
        EXPECT_EQ(contents(target), std::string(3000, 'o'));
    }
    EXPECT_EQ(entriesIn(dir), 3u);
}

TEST(FailedWrites, OutputsThatCannotBeWrittenAreRefusedBeforeTheRun) {
    const fs::path dir = test::makeTempFolder("writes-refused");
    const fs::path fifo = dir / "shot.png";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    test::writeFile(dir / "plain", "x");
    const std::string data = (dir / "Data").string();
    fs::create_directories(data);
    const struct {
        std::string command;
        int status;
        const char* why;
    } cases[] = {
        {kRuntime + " --headless --data " + data + " --frames 600 --screenshot " + fifo.string(), 2, "FIFO"},
        {kRuntime + " --headless --data " + data + " --frames 600 --screenshot " + (dir / "none" / "x.png").string(), 2,
         "No such file or directory"},
        {kTool + " render --data " + data + " --frames 600 --out " + (dir / "plain" / "frames").string(), 1,
         "Not a directory"},
        {kTool + " convert " + kProgram + " " + (dir / "none" / "x.zkp").string(), 1, "No such file or directory"},
        {kTool + " disasm " + kProgram + " -o /dev/null", 1, "device"},
        {kTool + " pack " + kProgram + " -o /dev/null", 1, "device"},
    };
    for (const auto& c : cases) {
        const ProgramRun r = run(c.command, dir);
        EXPECT_EQ(r.status, c.status) << c.command << ": " << r.err;
        EXPECT_NE(r.err.find(c.why), std::string::npos) << c.command << ": " << r.err;
    }
}

}  // namespace
}  // namespace qv
