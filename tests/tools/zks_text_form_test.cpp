/*
 * Checks that programs survive the trip between their text form and their binary form, and that
 * the command line tool reports them correctly. The first tests stay in the process: text is
 * assembled to bytes, parsed, disassembled, assembled again and written, and the bytes must match
 * exactly. The later ones write programs into temporary folders, run the tool on them and read its
 * output, mostly as JSON. One rich program serves both halves, so a change to it also changes what
 * the inspect test must expect.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "tests/script/script_fixture.h"
#include "tools/writers/zks_assembler.h"
#include "tools/writers/zks_writer.h"
#include "tools/writers/zkp_writer.h"
#include "world/model_slot.h"
#include "tests/support/command_run.h"

namespace qv {
namespace {

using test::assemble;

// One program with the hard cases: a repeated variable name, names with spaces or none at all,
// negative zero, a NaN with its exact bits, infinity and raw bytes in a text. The inspect test at
// the end counts on its six variables and three functions, and on their order.
const char* kRichProgram =
    "; every kind of field the text form writes\n"
    ".signature 00ff1020\n"
    ".version 2006060\n"
    "var count number 1.25\n"
    "var 名前 text \"テスト\\t\\\"q\\\"\"\n"
    "var \"two words\" number -0\n"
    "var odd type 7\n"
    "var count number nan:7fc00001\n"  // a second 'count': referred to by number
    "var e text empty(-3)\n"
    "function メイン\n"
    "    set @odd, 0.1\n"
    "top:\n"
    "    arith $0, $2=5, *, inf\n"
    "    if $\"two words\", >, -1e-07, done\n"
    "    print 1, 2, \"\\x83\\x5c\\xff raw\", extra(1, -2, 3, 0, 5)\n"
    "    call @sub, 1\n"
    "    jump @メイン, 1, #2=2\n"
    "    key 255, top\n"
    "    opcode 99, #0=$1, #4=3\n"
    "done: yield\n"
    "end\n"
    "function sub\n"
    "    model 4, empty(-1)\n"
    "    folder \"a\\\\b\"\n"
    "end\n"
    "function \"\"\n"
    "end\n";

// A parse failure is recorded but does not stop the test, so the text is then made from whatever
// the parser left in file.
std::string disassembled(const std::string& bytes) {
    ZksFile file;
    EXPECT_TRUE(parseZks(bytes, file).ok());
    return disassembleZks(file);
}

TEST(ZksTextForm, DisassemblyAssemblesToTheSameBytes) {
    const std::string bytes = assemble(kRichProgram);
    const std::string text = disassembled(bytes);
    // The bytes are compared, not the text. The disassembly may therefore use other label names
    // than the source as long as it assembles to the same file.
    EXPECT_EQ(assemble(text), bytes) << text;
}

// Every prefix of a file and a spread of damaged bytes: whatever the reader accepts comes back exactly.
TEST(ZksTextForm, EveryAcceptedFileRoundTrips) {
    const std::string bytes = assemble(kRichProgram);
    std::set<ZksCut> cuts;
    // Goes from the empty file over each prefix to the whole one, then adds one, two and three
    // trailing bytes.
    for (std::size_t n = 0; n <= bytes.size() + 3; ++n) {
        std::string probe = bytes.substr(0, n);
        if (n > bytes.size()) probe = bytes + std::string(n - bytes.size(), '\x7f');  // trailing bytes
        ZksFile file;
        // Refusing a cut file is allowed; only files the reader accepts have to come back.
        if (!parseZks(probe, file).ok()) continue;
        cuts.insert(file.cut);
        ZksFile again;
        const std::string text = disassembleZks(file);
        const Result assembled = tools::assembleZks(text, again);
        ASSERT_TRUE(assembled) << n << ": " << assembled.message << "\n" << text;
        // The comparison is with the cut file, not the full program: the text has to carry where
        // the file stopped and any bytes left over.
        ASSERT_EQ(tools::writeZks(again), probe) << "prefix " << n << "\n" << text;
    }
    // Prefixes stop in the header, in the variables, before the function count and in the functions.
    EXPECT_EQ(cuts.size(), 5u);
    // A fixed seed damages the same bytes in each run, so the round number in a failure message is
    // enough to reproduce it.
    std::uint32_t seed = 12345;
    for (int round = 0; round < 1000; ++round) {
        std::string probe = bytes;
        for (int k = 0; k < 3; ++k) {
            seed = seed * 1103515245u + 12345u;
            // The place comes from the bits above the lowest eight and the new byte from the top
            // eight, as the low bits of such a generator repeat after a short period. Two of the
            // three writes may hit the same place.
            probe[(seed >> 8) % probe.size()] = static_cast<char>(seed >> 24);
        }
        ZksFile file;
        if (!parseZks(probe, file).ok()) continue;
        ZksFile again;
        const std::string text = disassembleZks(file);
        const Result assembled = tools::assembleZks(text, again);
        ASSERT_TRUE(assembled) << round << ": " << assembled.message << "\n" << text;
        ASSERT_EQ(tools::writeZks(again), probe) << "round " << round << "\n" << text;
    }
}

TEST(ZksTextForm, DisassemblyNamesVariablesFunctionsAndJumpTargets) {
    const std::string text = disassembled(assemble(
        "var speed number 0\n"
        "function main\n"
        "    set @speed, 2\n"
        "L:  arith $speed, $speed, -, 0.5\n"
        "    if $speed, <, 0, out\n"
        "    call @helper, 0\n"
        "out: yield\n"
        "end\n"
        "function helper\n    position 0, $speed, 0, 0\nend\n"));
    // Label names are made from the instruction's number, counted from 0: set, arith, if and call
    // are 0 to 3, so the yield marked "out" is 4 and appears as L4.
    for (const char* line : {"set @speed, 2", "arith $speed, $speed, -, 0.5", "if $speed, <, 0, L4",
                             "call @helper, 0", "L4:\n    yield", "position 0, $speed, 0, 0"})
        EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
}

TEST(ZksTextForm, MistakesAreReportedWithTheirLine) {
    struct Case {
        std::string source;
        const char* expected;
        FailureKind kind = FailureKind::BadFormat;
    };
    const Case cases[] = {
        {"function main\n    frobnicate 1\nend\n", "line 2: unknown mnemonic"},
        {"function main\n    if 1, ==, 2, nowhere\nend\n", "line 2: no label nowhere"},
        {"function main\n    arith $ghost, 1, +, 1\nend\n", "line 2: no variable ghost"},
        {"var a number 0\nvar a number 1\nfunction main\n    arith $a, 1, +, 1\nend\n", "line 4: variable a is declared twice"},
        {"function main\n    yield 1\nend\n", "line 2: too many operands"},
        {"function main\n    yield\n", "the last function has no end"},
        // Text the file format cannot hold is refused as the reader refuses it.
        {"function main\n    print 0, 0, \"" + std::string(256, 'x') + "\"\nend\n", "255", FailureKind::TooLarge},
        {"var x number 1.2.3\n", "line 1: not a number"},
        {"function main\n    print 0, 0, \"bad \\q\"\nend\n", "line 2: unknown escape"},
        {"function main\n    arith $100, 1, +, 1\nend\n", "line 2: a variable number is 0..99"},
        {".tail 123\n", "line 1: .tail takes hexadecimal bytes"},
        {"yield\n", "line 1: an instruction outside a function"},
        // A text left open by a backslash at the end of its line.
        {"function main\n(   model 0& \"Demo\\\nend\n", "line 2: unknown mnemonic"},
    };
    for (const Case& c : cases) {
        ZksFile file;
        const Result assembled = tools::assembleZks(c.source, file);
        // The kind is checked as well because one row, the overlong text, is TooLarge while the
        // others keep the default.
        EXPECT_EQ(assembled.kind, c.kind) << c.source << " -> " << failureKindName(assembled.kind);
        EXPECT_NE(assembled.message.find(c.expected), std::string::npos) << c.source << " -> " << assembled.message;
    }
}

// The tool binary, run over a program written to a temporary folder.
std::string runTool(const std::string& arguments) { return test::runCommand(test::toolCommand(arguments)).out; }

TEST(ZksTool, RunScriptReportsEveryStep) {
    const auto dir = test::makeTempFolder("run-script");
    // Each step runs up to the yield, and the next one starts at the jump back to main. The key
    // instruction goes to L4, past the print, unless key 37 is held, so the text appears only
    // because the tool is run with --hold 37.
    test::writeFile(dir / "Program.ZKS", assemble(
        "var t number 0\n"
        "function main\n"
        "L0: arith $t, $t, +, 1\n"
        "    key 37, L4\n"
        "    print 5, 6, \"held %d\"\n"
        "    position 0, $t, 0, 0\n"
        "L4: yield\n"
        "    jump @main, 0\n"
        "end\n"));
    const nlohmann::json out = nlohmann::json::parse(
        runTool("run-script " + (dir / "Program.ZKS").string() + " --steps 3 --hold 37 --json"));
    ASSERT_TRUE(out["accepted"].get<bool>());
    ASSERT_EQ(out["steps"].size(), 3u);
    // Index 1 is the second step, as steps are numbered from 1.
    const auto& s2 = out["steps"][1];
    EXPECT_EQ(s2["step"], 2);
    EXPECT_EQ(s2["runtime"]["function"], 0);
    // The instructions count from 0, so the yield is 4 and the program waits at 5, the jump after
    // it.
    EXPECT_EQ(s2["runtime"]["position"], 5);
    EXPECT_EQ(s2["runtime"]["callDepth"], 0);
    EXPECT_EQ(s2["runtime"]["ended"], false);
    EXPECT_EQ(s2["variables"][0]["name"], "t");
    // The arith has run once in each of the two steps, so t has gone from 0 to 2.
    EXPECT_EQ(s2["variables"][0]["value"], 2.0);
    // One text, although the print has run in both steps, and its %d is left as written.
    ASSERT_EQ(s2["texts"].size(), 1u);
    EXPECT_EQ(s2["texts"][0]["text"], "held %d");
    // No object slot exists, so position changes nothing: no records are reported.
    EXPECT_TRUE(s2["objects"].empty());
    EXPECT_TRUE(s2["models"].empty());
}

TEST(ZksTool, RunScriptShowsTheRequestListAfterTheSteps) {
    const auto dir = test::makeTempFolder("run-script-requests");
    test::writeFile(dir / "Program.ZKS", assemble(
        "var t number 0\n"
        "function main\n"
        "L0: arith $t, $t, +, 1\n"
        "    request 7, $t, 9\n"
        "    yield\n"
        "    jump @main, 0\n"
        "end\n"));
    const nlohmann::json out =
        nlohmann::json::parse(runTool("run-script " + (dir / "Program.ZKS").string() + " --steps 3 --json"));
    ASSERT_EQ(out["steps"].size(), 3u);
    // The list is not emptied between steps: one request is added per step, so the count reads 1,
    // 2, 3.
    for (int n = 0; n < 3; ++n) EXPECT_EQ(out["steps"][n]["requestCount"], n + 1);
    // The requests themselves stand once at the top level, beside the steps.
    ASSERT_EQ(out["requests"].size(), 3u);
    for (int n = 0; n < 3; ++n) {
        EXPECT_EQ(out["requests"][n]["a"], 7);
        EXPECT_EQ(out["requests"][n]["b"], n + 1);  // the variable's value when the request was made
        EXPECT_EQ(out["requests"][n]["c"], 9);
    }
}

TEST(ZksTool, RunScriptShowsTheModelsAProgramMakes) {
    const auto dir = test::makeTempFolder("run-script-models");
    // A default model written as a file: the program loads it from its own folder.
    ModelSlot figure;
    // Two motions make number 1 a valid choice for the program's "motion 2, 1".
    figure.motionCount = 2;
    ASSERT_TRUE(tools::writeZkpFile(figure, 2006000, (dir / "figure.zkp").string()));
    test::writeFile(dir / "Program.ZKS", assemble(
        "function main\n    model 2, \"figure.zkp\"\n    yield\n    lighting 2, 0\n    motion 2, 1\n    yield\nend\n"));
    const nlohmann::json out =
        nlohmann::json::parse(runTool("run-script " + (dir / "Program.ZKS").string() + " --steps 3 --json"));
    // The two yields split the program in three: the first step loads the model, the second sets
    // lighting and motion, and the third finds only the end of the function.
    ASSERT_EQ(out["steps"].size(), 3u);
    ASSERT_EQ(out["steps"][0]["models"].size(), 1u);
    // No message means that the model file was found and loaded without complaint.
    EXPECT_TRUE(out["messages"].empty());
    EXPECT_EQ(out["steps"][0]["models"][0]["slot"], 2);
    EXPECT_EQ(out["steps"][0]["models"][0]["fileName"], "figure.zkp");
    ASSERT_EQ(out["steps"][1]["models"].size(), 1u);
    EXPECT_EQ(out["steps"][1]["models"][0]["lighting"], 0);
    EXPECT_EQ(out["steps"][1]["models"][0]["currentMotion"], 1);
    EXPECT_TRUE(out["steps"][2]["models"].empty());
    EXPECT_EQ(out["steps"][2]["runtime"]["ended"], true);
}

TEST(ZksTool, AsmDisasmAndInspectWorkOnFiles) {
    const auto dir = test::makeTempFolder("zks-tool");
    test::writeFile(dir / "p.qvs", kRichProgram);
    runTool("asm " + (dir / "p.qvs").string() + " -o " + (dir / "P.ZKS").string());
    std::ifstream in(dir / "P.ZKS", std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    // The tool's file must equal what the in-process assembler makes. If asm had failed, the
    // stream would be empty and this would show it.
    EXPECT_EQ(bytes.str(), assemble(kRichProgram));
    EXPECT_EQ(runTool("disasm " + (dir / "P.ZKS").string()), disassembled(bytes.str()));

    const nlohmann::json j = nlohmann::json::parse(runTool("inspect " + (dir / "P.ZKS").string()));
    EXPECT_EQ(j["version"], 2006060);
    EXPECT_EQ(j["signature"], "00ff1020");
    EXPECT_EQ(j["store"]["variableCount"], 6);
    EXPECT_EQ(j["store"]["variables"][1]["name"], "名前");
    EXPECT_EQ(j["store"]["variables"][0]["value"], 1.25);  // declared values, before the runtime reset
    // This is the second "count". JSON has no number for NaN or infinity, so both are written as
    // text.
    EXPECT_EQ(j["store"]["variables"][4]["value"], "nan");
    EXPECT_EQ(j["store"]["functionCount"], 3);
    EXPECT_EQ(j["store"]["functions"][0]["instructions"][1]["mnemonic"], "arith");
    // Instruction 1 is "arith $0, $2=5, *, inf". Operand 0 refers to variable 0, operand 1 to
    // none, shown as -1, and operand 2 to variable 2 while also keeping the number 5 written after
    // it.
    EXPECT_EQ(j["store"]["functions"][0]["instructions"][1]["varRefs"][0], 0);
    EXPECT_EQ(j["store"]["functions"][0]["instructions"][1]["varRefs"][1], -1);
    EXPECT_EQ(j["store"]["functions"][0]["instructions"][1]["varRefs"][2], 2);
    EXPECT_EQ(j["store"]["functions"][0]["instructions"][1]["values"][2], 5.0);
    EXPECT_EQ(j["store"]["functions"][0]["instructions"][1]["values"][4], "inf");
}

}  // namespace
}  // namespace qv
