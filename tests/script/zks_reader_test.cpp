/*
 * Feeds program files to the reader and checks what the script store holds afterwards, or why a
 * file was refused. Well-formed sources go through the assembler, while malformed files are put
 * together from the small string builders. parseZks is called directly where the parsed records,
 * the failure kind or the place of a cut matter; ScriptEngine loads a file into an engine and
 * shows its store, messages and runtime. Instructions run when a test calls step(), so state
 * checked before that is the load's own work.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "assets/slot_operations.h"
#include "world/sjis_literals.h"
#include "script/zks_file.h"
#include "tests/script/script_fixture.h"

namespace qv {
namespace {

using test::assemble;
using test::ScriptEngine;

// Little-endian builders for files the assembler would refuse to write.
std::string i32(std::int32_t v) {
    std::string s(4, '\0');
    std::memcpy(s.data(), &v, 4);
    return s;
}
std::string f32(float v) {
    std::string s(4, '\0');
    std::memcpy(s.data(), &v, 4);
    return s;
}
// A text is stored as a 4-byte length and then its bytes, with no terminator: "next" takes 8
// bytes.
std::string text(const std::string& t) { return i32(static_cast<std::int32_t>(t.size())) + t; }
// The explicit length 4 takes in the literal's terminating zero, so the mark fills four bytes and
// the header 12, the offset where the first variable record starts.
std::string header(std::int32_t variables) { return std::string("ZKS", 4) + i32(2003050) + i32(variables); }
// Writes the fields in file order: opcode, five floats, text, five integers, five variable
// references. With an empty text that is 4 + 20 + 4 + 20 + 20 = 68 bytes, the size the tests below
// count with. Only the first reference can be chosen; the others stay -1.
std::string instruction(std::int32_t opcode, const std::string& txt = "", std::int32_t ref0 = -1) {
    std::string s = i32(opcode);
    for (int k = 0; k < 5; ++k) s += f32(0);
    s += text(txt);
    for (int k = 0; k < 5; ++k) s += i32(0);
    s += i32(ref0);
    for (int k = 1; k < 5; ++k) s += i32(-1);
    return s;
}

TEST(ZksReader, AnEmptyMainFunctionReadsCleanlyAndEndsInTheFirstStep) {
    ScriptEngine e;
    ASSERT_TRUE(e.load("function main\nend\n"));
    EXPECT_EQ(e.store().functionCount, 1);
    EXPECT_EQ(e.store().functions[0]->name, "main");
    EXPECT_EQ(e.store().functions[0]->instructionCount, 0);
    EXPECT_FALSE(e.runtime().ended);
    e.step();
    EXPECT_TRUE(e.runtime().ended);
    EXPECT_TRUE(e.messages.shown.empty());
}

TEST(ZksReader, AVariableOfTypeTwoHasNoValueField) {
    ScriptEngine e;
    const std::string bytes = assemble(
        "var odd type 2\n"
        "var next number 7.5\n"
        "var words text \"abc\"\n"
        "function main\n    yield\nend\n");
    // The parsed file still carries the declared values, 7.5 and "abc". The engine loaded further
    // down does not, so they are checked here.
    ZksFile file;
    ASSERT_TRUE(parseZks(bytes, file).ok());
    ASSERT_EQ(file.variables.size(), 3u);
    EXPECT_EQ(file.variables[1].name.bytes, "next");
    EXPECT_EQ(file.variables[1].value, 7.5f);
    EXPECT_EQ(file.variables[2].text.bytes, "abc");
    // name (4+3) and type (4): the next record follows at once.
    EXPECT_EQ(bytes.substr(12, 11), text("odd") + i32(2));
    EXPECT_EQ(bytes.substr(23, 8), text("next"));

    ASSERT_TRUE(e.loadBytes(bytes));
    EXPECT_EQ(e.store().variableCount, 3);
    EXPECT_EQ(e.store().variableTypes[0], 2);
    EXPECT_EQ(e.store().variableTypes[1], 0);
    EXPECT_EQ(e.store().variableNames[2], "words");
    ASSERT_EQ(e.store().functionCount, 1);
    EXPECT_EQ(e.store().functions[0]->instructions[0].opcode, 22);
    // The runtime reset after reading clears the declared values.
    EXPECT_EQ(e.var(1), 0.0f);
    EXPECT_TRUE(e.store().variableTexts[2].empty());
}

TEST(ZksReader, ANegativeTextLengthReadsNoBytes) {
    ScriptEngine e;
    // Function name of length -5, then an instruction whose text has length -5: the fields after each
    // follow immediately.
    const std::string bytes = header(0) + i32(1) + i32(-5) + i32(2) + [] {
        // Built by hand because instruction() derives the length from the text it is given and so
        // cannot write a negative one.
        std::string in = i32(6);
        // The values 1 to 5 and the integers 100 to 104 below all differ, so a reader that moved
        // by the length of -5 would leave wrong numbers in the last slots, where 5 and 104 are
        // expected.
        for (int k = 0; k < 5; ++k) in += f32(static_cast<float>(k + 1));
        in += i32(-5);
        for (int k = 0; k < 5; ++k) in += i32(100 + k);
        for (int k = 0; k < 5; ++k) in += i32(-1);
        return in;
    }() + instruction(22);
    ASSERT_TRUE(e.loadBytes(bytes));
    const ScriptFunction& f = *e.store().functions[0];
    EXPECT_TRUE(f.name.empty());
    ASSERT_EQ(f.instructionCount, 2);
    EXPECT_TRUE(f.instructions[0].text.empty());
    EXPECT_EQ(f.instructions[0].values[4], 5.0f);
    EXPECT_EQ(f.instructions[0].extra[4], 104);
    EXPECT_EQ(f.instructions[1].opcode, 22);
}

TEST(ZksReader, ATextOf255BytesStaysTerminated) {
    ScriptEngine e;
    // This is the longest text accepted. Its characters take indexes 0 to 254, so index 255 is
    // where the terminating zero must be.
    const std::string longText(255, 'a');
    ASSERT_TRUE(e.loadBytes(header(0) + i32(1) + text("f") + i32(1) + instruction(6, longText)));
    const ScriptInstruction& in = e.store().functions[0]->instructions[0];
    EXPECT_EQ(in.text.size(), 255u);
    EXPECT_EQ(in.text.bytes[255], '\0');
}

// The refusal says what kind of fault it is, and its message is the clause after the file name.
TEST(ZksReader, RefusalsSayTheirKind) {
    const std::string oneFunction = i32(1) + text("f");
    const struct {
        const char* what;
        std::string bytes;
        FailureKind kind;
    } cases[] = {
        {"101 variables", header(101) + std::string(101 * 8, '\0'), FailureKind::TooLarge},
        {"negative variable count", header(-1) + i32(0), FailureKind::BadFormat},
        {"text of 256 bytes", header(0) + oneFunction + i32(1) + instruction(6, std::string(256, 'x')), FailureKind::TooLarge},
        {"reference 100", header(0) + oneFunction + i32(1) + instruction(4, "", 100), FailureKind::BadFormat},
        {"variable count beyond the file", header(50) + std::string(40, '\0'), FailureKind::Truncated},
    };
    // The last case declares 50 variables with 40 bytes left. The shortest record, an empty name
    // and type 2, takes 8 bytes, so 400 would be needed and the count itself is refused.
    for (const auto& c : cases) {
        ZksFile file;
        const Result r = parseZks(c.bytes, file);
        EXPECT_EQ(r.kind, c.kind) << c.what;
        EXPECT_EQ(refusalMessage(r, "P.ZKS"), "P.ZKS を読み込めません。" + r.message + "。") << c.what;
    }
    // Here one variable is declared and 10 bytes follow, enough for a shortest record. The data
    // stops after the name, before the type, so the cut is recorded among the variables.
    ZksFile cut;
    EXPECT_TRUE(parseZks(header(1) + text("abcdef"), cut).ok());  // a short file is accepted with what it holds
    EXPECT_EQ(cut.cut, ZksCut::Variables);
}

// Every limit the format does not provide for refuses the whole file with a message naming the file and
// the limit; the store keeps its empty main function and the program ends at once.
TEST(ZksReader, FilesBeyondTheLimitsAreRefusedWhole) {
    struct Case {
        const char* what;
        std::string bytes;
        const char* limitText;
    };
    const std::string oneFunction = i32(1) + text("f");
    // Counts over a limit come with filler for the shortest records, 8 bytes for a variable or
    // function and 68 for an instruction, so the count is what gets refused and not a lack of
    // bytes.
    const Case cases[] = {
        {"101 variables", header(101) + std::string(101 * 8, '\0'), "101"},
        {"negative variable count", header(-1) + i32(0), "-1"},
        {"101 functions", header(0) + i32(101) + std::string(101 * 8, '\0'), "101"},
        {"1001 instructions", header(0) + oneFunction + i32(1001) + std::string(1001 * 68, '\0'), "1001"},
        {"text of 256 bytes", header(0) + oneFunction + i32(1) + instruction(6, std::string(256, 'x')), "256"},
        {"variable name of 300 bytes", header(1) + text(std::string(300, 'v')) + i32(0) + f32(0), "300"},
        {"reference 100", header(0) + oneFunction + i32(1) + instruction(4, "", 100), "100"},
        {"reference -2", header(0) + oneFunction + i32(1) + instruction(4, "", -2), "-2"},
        {"variable count beyond the file", header(50) + std::string(40, '\0'), "50"},
        {"function count beyond the file", header(0) + i32(9) + text("a") + i32(0), "9"},
        {"instruction count beyond the file", header(0) + oneFunction + i32(20) + instruction(22), "20"},
    };
    for (const Case& c : cases) {
        ScriptEngine e;
        EXPECT_FALSE(e.loadBytes(c.bytes, "Bad.ZKS")) << c.what;
        ASSERT_EQ(e.messages.shown.size(), 1u) << c.what;
        const std::string& m = e.messages.shown[0];
        EXPECT_NE(m.find("Bad.ZKS"), std::string::npos) << c.what << ": " << m;
        // The name Bad.ZKS has no digits, so the number has to come from the rest of the message.
        EXPECT_NE(m.find(c.limitText), std::string::npos) << c.what << ": " << m;
        EXPECT_EQ(e.store().functionCount, 1) << c.what;
        EXPECT_EQ(e.store().variableCount, 0) << c.what;
        EXPECT_EQ(e.store().functions.size(), 1u) << c.what;
        EXPECT_EQ(e.store().functions[0]->name, sjis::kMainFunctionName) << c.what;
        EXPECT_EQ(e.store().functions[0]->instructionCount, 0) << c.what;
        e.step();
        EXPECT_TRUE(e.runtime().ended) << c.what;
    }
}

TEST(ZksReader, TheLimitsThemselvesAreAccepted) {
    std::string source;
    for (int i = 0; i < 100; ++i) source += "var v" + std::to_string(i) + " number " + std::to_string(i) + "\n";
    source += "function main\n    print 0, 0, \"" + std::string(255, 't') + "\"\n    arith $v99, 1, +, 1\n";
    // print and arith are instructions 0 and 1, so counting from 2 to 999 adds 998 nops and makes
    // 1000.
    for (int i = 2; i < 1000; ++i) source += "    nop\n";
    source += "end\n";
    // main is the first function, so f1 to f99 bring the count to 100 and f99 lands at index 99.
    for (int f = 1; f < 100; ++f) source += "function f" + std::to_string(f) + "\nend\n";
    ScriptEngine e;
    ASSERT_TRUE(e.load(source));
    EXPECT_TRUE(e.messages.shown.empty());
    EXPECT_EQ(e.store().variableCount, 100);
    EXPECT_EQ(e.store().functionCount, 100);
    EXPECT_EQ(e.store().functions[0]->instructionCount, 1000);
    EXPECT_EQ(e.store().functions[0]->instructions[1].varRefs[0], 99);
    EXPECT_EQ(e.store().functions[99]->name, "f99");
}

TEST(ZksReader, AShortFileKeepsWhatItHoldsAndLeavesTheRestAsReset) {
    const std::string full = assemble(
        "var a number 1\n"
        "var b number 2\n"
        "function main\n    set @a, 3\n    call @second, 0\n    yield\nend\n"
        "function second\n    set @b, 4\n    print 1, 2, \"one\"\n    print 3, 4, \"two\", #4=$a\nend\n"
        "function third\n    yield\nend\n");
    ZksFile file;
    ASSERT_TRUE(parseZks(full, file).ok());
    // The header takes 12 bytes and each variable 13: name length 4, one letter, type 4, value 4.
    // The variables end at offset 38, and the cut at 40 leaves two of the function count's four
    // bytes.
    const std::size_t afterVariables = 12 + 2 * (4 + 1 + 4 + 4);

    {  // cut inside the function count: variables are kept, the functions stay as reset
        ScriptEngine e;
        ASSERT_TRUE(e.loadBytes(full.substr(0, afterVariables + 2)));
        EXPECT_EQ(e.store().variableCount, 2);
        EXPECT_EQ(e.store().variableNames[1], "b");
        EXPECT_EQ(e.store().functionCount, 1);
        EXPECT_EQ(e.store().functions[0]->name, sjis::kMainFunctionName);
        EXPECT_EQ(e.store().functions[0]->instructionCount, 0);
    }
    {  // cut inside the second function's last instruction: the fields before the cut are kept, the
       // last reference stays as reset, and the third function was never created
        const std::size_t cut = full.size() - (4 + 5 + 4 + 68) - 2;
        ScriptEngine e;
        ASSERT_TRUE(e.loadBytes(full.substr(0, cut)));
        EXPECT_EQ(e.store().functionCount, 3);
        const ScriptFunction* second = e.store().function(1);
        ASSERT_NE(second, nullptr);
        EXPECT_EQ(second->name, "second");
        ASSERT_EQ(second->instructionCount, 3);
        EXPECT_EQ(second->instructions[1].text, "one");
        EXPECT_EQ(second->instructions[2].opcode, 6);
        EXPECT_EQ(second->instructions[2].text, "two");
        // The source puts $a, variable 0, in this reference, so -1 shows that the two bytes left
        // of it were not used.
        EXPECT_EQ(second->instructions[2].varRefs[4], -1);
        // functionCount keeps the 3 the file declared and can exceed the functions that exist;
        // function() gives null for the missing one.
        EXPECT_EQ(e.store().function(2), nullptr);
        // It runs: main calls second, which prints twice and returns.
        e.step();
        EXPECT_EQ(e.var(0), 3.0f);
        EXPECT_EQ(e.var(1), 4.0f);
        EXPECT_EQ(e.engine.state().textQueue.count, 2);
        EXPECT_FALSE(e.runtime().ended);
    }
    {  // a file shorter than its header reads nothing
        ScriptEngine e;
        ASSERT_TRUE(e.loadBytes(full.substr(0, 10)));
        EXPECT_EQ(e.store().variableCount, 0);
        EXPECT_EQ(e.store().functionCount, 1);
    }
}

TEST(ZksReader, AMissingFileReadsNothingAndTheProgramEndsAtItsFirstStep) {
    ScriptEngine e;
    EXPECT_EQ(readScriptFile(e.engine, "/nonexistent/Program.ZKS").kind, FailureKind::NotFound);
    EXPECT_TRUE(e.messages.shown.empty());
    EXPECT_FALSE(e.runtime().ended);
    e.step();
    EXPECT_TRUE(e.runtime().ended);
}

TEST(ZksReader, ReadingAProgramReleasesEveryModelSlot) {
    ScriptEngine e;
    Model3_Init(e.engine, 3);
    // Slot 3 must be filled before the load, or the null found afterwards would prove nothing.
    ASSERT_NE(e.engine.state().modelSlots[3], nullptr);
    ASSERT_TRUE(e.load("function main\nend\n"));
    EXPECT_EQ(e.engine.state().modelSlots[3], nullptr);
}

}  // namespace
}  // namespace qv
