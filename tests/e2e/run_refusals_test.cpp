// What a run is given is checked before it moves: an output over a device, an empty output name, a
// repeated option, an output over an input of the same command, an unknown encoder, a recording that
// is a folder or has a bad line, and inputs that are not plain files all end with a message naming
// the thing and a status that is not 0, and nothing given is changed.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/fs/path_resolver.h"
#include "tests/support/child_run.h"
#include "tests/support/temp_folder.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

// Runs the two built programs as child processes over a table of command lines and compares each
// one's exit status and error text with its row. All rows share one temporary folder, filled first
// with the files, FIFO, link and folders they name. File contents are read before the first row
// and compared after the last, so damage done by any row shows at the end, without telling which
// row did it.
const std::string kRuntime = std::string(QV_BIN_DIR) + "/quorvane";
const std::string kTool = std::string(QV_BIN_DIR) + "/quorvane-tool";

// EXPECT rather than ASSERT, because ASSERT can only return from a void function: after a failed
// read the test is marked failed but goes on with whatever is in bytes.
std::string contents(const fs::path& p) {
    std::string bytes;
    EXPECT_TRUE(readContentFile(p.string(), bytes)) << p;
    return bytes;
}

TEST(RunRefusals, EachRefusedRunSaysWhatAndChangesNothing) {
    const fs::path dir = test::makeTempFolder("run-refusals");
    const std::string d = dir.string();
    fs::create_directories(dir / "Data");
    fs::create_directories(dir / "folder");
    // Nothing ever writes to this FIFO, so a program that simply opened it for reading would
    // block; run.hung catches that.
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    // A link, so the device is found only by looking at what it points to; reading it would never
    // reach an end.
    fs::create_symlink("/dev/zero", dir / "zero");
    test::writeFile(dir / "bad.txt", "1 key-down 32 0 0\n2 key-up 32 0 0\n3 fly 0 0 0\n");
    test::writeFile(dir / "x.json", "{\"kept\": true}");
    test::writeFile(dir / "p.txt", "function main\nend\n");
    const std::string zks = std::string(QV_BIN_DIR) + "/ScriptDemo/Program.ZKS";
    // The disasm row names this copy as its own output, so a refusal that fails cannot destroy the
    // built program.
    fs::copy_file(zks, dir / "P.ZKS");
    const std::string data = (dir / "Data").string();
    struct Case {
        std::vector<std::string> argv;
        int status;
        const char* says;
    };
    // Status depends on the program as well as the fault: a folder or FIFO as input gives 2 from
    // kRuntime but 1 from kTool.
    const std::vector<Case> cases = {
        {{kRuntime, "--headless", "--frames", "1", "--data", data, "--audio-out", "/dev/null"}, 2, "/dev/null: it is a device"},
        {{kRuntime, "--headless", "--frames", "1", "--data", data, "--record-input", ""}, 2, "--record-input needs a file name"},
        {{kRuntime, "--headless", "--frames", "1", "--data", data, "--screenshot", ""}, 2, "--screenshot needs a file name"},
        {{kRuntime, "--headless", "--frames", "1", "--frames", "2", "--data", data}, 2, "--frames is given twice"},
        {{kRuntime, "--headless", "--frames", "1", "--data", data, "--replay-input", d + "/folder"}, 2, "it is a folder"},
        {{kRuntime, "--headless", "--frames", "1", "--data", data, "--replay-input", d + "/fifo"}, 2, "it is a FIFO"},
        {{kRuntime, "--headless", "--frames", "1", "--data", data, "--replay-input", d + "/bad.txt"}, 2, "bad.txt:3: "},
        {{kRuntime, "--headless", "--frames", "1", "--data", data, "--replay-input", d + "/bad.txt", "--record-input",
          d + "/bad.txt"}, 2, "is the --replay-input of this run"},
        {{kTool, "pack", d + "/x.json", "-o", d + "/x.json"}, 2, "is the input of this run"},
        {{kTool, "pack", d + "/x.json", "-o", d + "/a.zkv", "-o", d + "/b.zkv"}, 2, "-o is given twice"},
        {{kTool, "pack", d + "/folder", "-o", d + "/a.zkv"}, 1, "it is a folder"},
        {{kTool, "pack", d + "/fifo", "-o", d + "/a.zkv"}, 1, "it is a FIFO"},
        {{kTool, "pack", d + "/zero", "-o", d + "/a.zkv"}, 1, "it is a device"},
        {{kTool, "asm", d + "/p.txt", "-o", d + "/p.txt"}, 2, "is the input of this run"},
        {{kTool, "asm", d + "/fifo", "-o", d + "/q.zks"}, 1, "it is a FIFO"},
        {{kTool, "disasm", d + "/P.ZKS", "-o", d + "/P.ZKS"}, 2, "is the input of this run"},
        {{kTool, "inspect", zks, "--texels", ""}, 2, "--texels needs a file name"},
        {{kTool, "export", "--data", data, "--avoid-encoder", "bogus", "--out", d + "/v.mkv"}, 2, "--avoid-encoder bogus"},
    };
    const std::string json = contents(dir / "x.json"), text = contents(dir / "p.txt"), program = contents(dir / "P.ZKS");
    for (const Case& c : cases) {
        const test::ChildRun run = test::runChild(c.argv, dir / "stderr.txt", 60);
        std::string line;
        // An empty argument shows only as a doubled space in this text.
        for (const std::string& a : c.argv) line += a + " ";
        EXPECT_FALSE(run.hung) << line;
        EXPECT_EQ(run.status, c.status) << line << "\n" << run.err;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << line << "\n" << run.err;
    }
    struct stat st;
    ASSERT_EQ(::stat("/dev/null", &st), 0);
    // Still a character device: an output renamed into place would have left a regular file here.
    EXPECT_TRUE(S_ISCHR(st.st_mode));
    EXPECT_EQ(contents(dir / "x.json"), json);
    EXPECT_EQ(contents(dir / "p.txt"), text);
    EXPECT_EQ(contents(dir / "P.ZKS"), program);
    // Must match the text written above; one row names this file as both replay and recording.
    EXPECT_EQ(contents(dir / "bad.txt"), "1 key-down 32 0 0\n2 key-up 32 0 0\n3 fly 0 0 0\n");
    // The outputs of the refused tool rows; a row with a new output name needs it added here.
    for (const char* never : {"a.zkv", "b.zkv", "q.zks", "v.mkv"}) EXPECT_FALSE(fs::exists(dir / never)) << never;
}

}  // namespace
}  // namespace qv
