// The inspector headless: run-script --break prints the machine's state where the breakpoint stops
// it, and render --inspector draws the panels into the frames without changing the scene under them.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/gfx/png_file.h"
#include "tests/support/temp_folder.h"
#include "tools/writers/zks_assembler.h"
#include "tools/writers/zks_writer.h"
#include "tests/support/command_run.h"

namespace qv {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

const std::string kTool = std::string(QV_BIN_DIR) + "/quorvane-tool";

using ToolRun = test::CommandRun;

ToolRun run(const std::string& arguments) { return test::runCommand(kTool + " " + arguments); }

// Functions are numbered in the order they are written, main 0 and inner 1, and the numbers at the
// line ends count instructions within each function. The breakpoints in the tests rely on both, so
// adding a line here shifts them.
fs::path programFile(const fs::path& dir) {
    ZksFile file;
    const Result assembled = tools::assembleZks(
        "var count number 0\nvar label text \"x\"\n"
        "function main\n"
        "    arith $count, $count, +, 1\n"   // 0
        "    call @inner, 0\n"               // 1
        "    yield\n"                        // 2
        "    jump @main, 0\n"                // 3
        "end\n"
        "function inner\n"
        "    arith $count, $count, *, 3\n"   // 0
        "    arith $count, $count, +, 0.5\n" // 1
        "end\n",
        file);
    // A failed assembly is recorded but does not stop the function, which has to return a path;
    // the fatal ASSERT macros work only in functions returning void.
    EXPECT_TRUE(assembled) << assembled.message;
    test::writeFile(dir / "Program.ZKS", tools::writeZks(file));
    return dir / "Program.ZKS";
}

TEST(RunScriptBreak, StopsAtTheInstructionWithTheVariablesAndCallsOfThatMoment) {
    const fs::path program = programFile(test::makeTempFolder("break-program"));
    // In step 1 main raises count from 0 to 1 and calls inner, which makes it 3 and then 3.5. The
    // yield ends the step, so main:3 is met in step 2. A stop comes before its instruction runs:
    // inner:1 still sees 3, and 1:0 still sees 1.
    const struct {
        std::string at;
        int function, instruction;
        long step;
        double count;
        std::size_t calls;
        std::string text;
    } cases[] = {
        {"inner:1", 1, 1, 1, 3.0, 1, "arith $count, $count, +, 0.5"},
        {"main:3", 0, 3, 2, 3.5, 0, "jump @main, 0"},
        {"1:0", 1, 0, 1, 1.0, 1, "arith $count, $count, *, 3"},
    };
    for (const auto& c : cases) {
        const ToolRun r = run("run-script '" + program.string() + "' --break " + c.at + " --json");
        ASSERT_EQ(r.status, 0) << c.at << "\n" << r.out;
        const json j = json::parse(r.out);
        EXPECT_TRUE(j["hit"].get<bool>());
        EXPECT_EQ(j["step"], c.step) << c.at;
        const json& s = j["state"];
        EXPECT_TRUE(s["stopped"].get<bool>());
        EXPECT_EQ(s["function"], c.function) << c.at;
        EXPECT_EQ(s["instruction"], c.instruction) << c.at;
        EXPECT_EQ(s["text"], c.text) << c.at;
        // The state lists 100 variables although the program declares only two, which come first
        // in the order of declaration.
        EXPECT_EQ(s["variables"].size(), 100u);
        EXPECT_EQ(s["variables"][0]["name"], "count");
        // Exact comparison works because 1, 3 and 3.5 have exact binary forms.
        EXPECT_EQ(s["variables"][0]["value"].get<double>(), c.count) << c.at;
        EXPECT_EQ(s["variables"][1]["type"], "text");
        ASSERT_EQ(s["callStack"].size(), c.calls) << c.at;
        // The one waiting frame is main at instruction 1, the call itself and not the instruction
        // after it.
        if (c.calls) {
            EXPECT_EQ(s["callStack"][0]["function"], 0);
            EXPECT_EQ(s["callStack"][0]["instruction"], 1);
        }
    }
}

TEST(RunScriptBreak, ABreakpointNeverReachedOrNamingNothingIsSaid) {
    const fs::path program = programFile(test::makeTempFolder("break-refusals"));
    // One step ends at the yield, main's instruction 2, so main:3 is not reached. That is status 1
    // with JSON saying so, unlike the breakpoints below that name nothing and give 2.
    const ToolRun notYet = run("run-script '" + program.string() + "' --break main:3 --steps 1 --json");
    EXPECT_EQ(notYet.status, 1);
    EXPECT_FALSE(json::parse(notYet.out)["hit"].get<bool>());
    // The last instruction of main is 3, so main:4 lies just past the end; "main" lacks an
    // instruction, and the program has no function 7.
    for (const char* bad : {"nosuch:0", "main:4", "main", "main:-1", "7:0"})
        EXPECT_EQ(run("run-script '" + program.string() + "' --break " + bad + " --json").status, 2) << bad;
}

TEST(RenderInspector, ThePanelsAreDrawnOverTheDemoAndTheSceneBetweenThemIsUntouched) {
    const fs::path dir = test::makeTempFolder("render-inspector");
    for (const char* mode : {"plain", "inspector"}) {
        // The two runs differ only in the output folder and the --inspector switch, so a differing
        // pixel comes from the inspector.
        const std::string args = std::string("render --frames 30 --every 30 --out '") + (dir / mode).string() + "'" +
                                 (std::string(mode) == "inspector" ? " --inspector" : "");
        ASSERT_EQ(run(args).status, 0) << args;
    }
    std::uint32_t w = 0, h = 0, w2 = 0, h2 = 0;
    std::vector<std::uint8_t> plain, shown;
    ASSERT_TRUE(gfx::readPng((dir / "plain" / "frame_00030.png").string(), w, h, plain));
    ASSERT_TRUE(gfx::readPng((dir / "inspector" / "frame_00030.png").string(), w2, h2, shown));
    ASSERT_EQ(w, 640u);
    // Both images must have the same size, since one index is used for both buffers below.
    ASSERT_EQ(w2, w);
    ASSERT_EQ(h2, h);
    // Gives the share of pixels that differ in a rectangle whose right and bottom edges are not
    // included.
    auto differing = [&](int x0, int y0, int x1, int y1) {
        long n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const std::size_t i = (std::size_t(y) * w + x) * 4;
                // The comparison adds 0 or 1, so a pixel counts once however many of its three
                // colours differ; alpha is not compared.
                n += plain[i] != shown[i] || plain[i + 1] != shown[i + 1] || plain[i + 2] != shown[i + 2];
            }
        return double(n) / double((x1 - x0) * (y1 - y0));
    };
    // At 640 x 480: slots and frame on the left 260 pixels, the script on the right 300, the movie's
    // timeline along the bottom 200; the scene shows between them as it was.
    EXPECT_EQ(differing(264, 2, 336, 276), 0.0);
    // The right panel starts at 640 - 300 = 340 and the bottom one at 480 - 200 = 280. The
    // rectangle checked above stays 4 pixels clear of each panel. Within the panels more than half
    // the pixels must change.
    EXPECT_GT(differing(0, 0, 260, 280), 0.5);
    EXPECT_GT(differing(340, 0, 640, 280), 0.5);
    EXPECT_GT(differing(0, 282, 640, 480), 0.5);
}

}  // namespace
}  // namespace qv
