/*
 * Runs small assembled programs through the script interpreter and checks what they leave behind:
 * variables, the position in the code, pending calls, queued text, requests, and model and object
 * slots. load() assembles the source, writes it to a file and reads it back, and step() then runs
 * one engine step, which ends at a yield, at the end of the program or after 1000 instructions.
 * Variables are read by index in the order of their var lines, so var(0) is the first one
 * declared. Positions count instructions from 0 within the current function. Loaders only record
 * their calls here, so slots that a test needs filled must be prepared before it steps.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "assets/slot_operations.h"
#include "tests/script/script_fixture.h"
#include "world/model_slot.h"

namespace qv {
namespace {

using test::ScriptEngine;

TEST(Interpreter, ALoopWithoutAYieldRunsExactly1000InstructionsPerStep) {
    ScriptEngine e;
    // Three instructions per turn: 1000 = 333 turns and one more instruction.
    ASSERT_TRUE(e.load(
        "var n number 0\nvar m number 0\n"
        "function main\n"
        "    arith $n, $n, +, 1\n"
        "    arith $m, $m, +, 1\n"
        "    jump @main, 0\n"
        "end\n"));
    e.step();
    EXPECT_EQ(e.var(0), 334.0f);
    EXPECT_EQ(e.var(1), 333.0f);
    EXPECT_EQ(e.runtime().position, 1);  // the 1001st instruction runs first in the next step
    e.step();
    // The second step resumes at position 1 with the m addition and the jump, then has 998
    // instructions left: 332 whole turns and both additions of one more. So n is 334 + 332 + 1 =
    // 667 and m is 333 + 1 + 332 + 1 = 667.
    EXPECT_EQ(e.var(0), 667.0f);
    EXPECT_EQ(e.var(1), 667.0f);
    EXPECT_FALSE(e.runtime().ended);
}

TEST(Interpreter, AReturnFromTheCallersLastInstructionReturnsTheCallerTooInTheSameStep) {
    ScriptEngine e;
    ASSERT_TRUE(e.load(
        "var x number 0\nvar y number 0\n"
        "function main\n    call @a, 0\n    yield\n    set @y, 1\nend\n"
        "function a\n    call @b, 0\nend\n"
        "function b\n    set @x, 1\nend\n"));
    // When b runs off its end it returns to position 1 of a, which is already the end of a, so a
    // returns as well, to position 1 of main. Both returns and the yield happen within this one
    // step.
    e.step();
    EXPECT_EQ(e.var(0), 1.0f);
    EXPECT_EQ(e.runtime().currentFunction, 0);
    EXPECT_EQ(e.runtime().position, 2);  // stopped by the yield after the call
    EXPECT_EQ(e.runtime().callDepth, 0);
    EXPECT_EQ(e.var(1), 0.0f);
    e.step();
    EXPECT_EQ(e.var(1), 1.0f);
    EXPECT_TRUE(e.runtime().ended);
}

TEST(Interpreter, ACallWith100CallsPendingEndsTheProgram) {
    ScriptEngine e;
    ASSERT_TRUE(e.load(
        "var depth number 0\n"
        "function main\n    call @deeper, 0\n    set @depth, -1\nend\n"
        "function deeper\n    arith $depth, $depth, +, 1\n    call @deeper, 0\nend\n"));
    // The run takes 201 instructions: the call in main, then 100 additions and 100 calls in
    // deeper. That is well under the 1000 of a step, so the depth limit ends the program and not
    // the budget. Had the refused call merely been skipped, the returns would have unwound to main
    // and left -1 in the variable.
    e.step();
    EXPECT_TRUE(e.runtime().ended);
    EXPECT_EQ(e.runtime().callDepth, 100);
    EXPECT_EQ(e.var(0), 100.0f);  // 100 calls were taken; the 101st ended the program
    e.step();
    EXPECT_EQ(e.var(0), 100.0f);
}

// Both sides lose their fraction towards zero before they are compared: 2.9 > 2.1 becomes 2 > 2
// and fails, while -0.5 and 0.5 both become 0 and are equal. A test that holds runs on to the next
// instruction, and one that fails jumps to the label.
TEST(Interpreter, ComparisonsTakeTruncatedValues) {
    struct Case {
        const char* left;
        const char* test;
        const char* right;
        bool continues;
    };
    const Case cases[] = {
        {"2.9", "==", "2.1", true},  {"-2.9", "==", "-2.1", true}, {"-0.5", "==", "0.5", true},
        {"2.9", ">", "2.1", false},  {"3", ">", "2.9", true},      {"1.9", "<", "2", true},
        {"2", "<", "2.9", false},    {"5", "==", "6", false},
        {"5", "7", "6", true},  // an unknown test continues
    };
    for (const Case& c : cases) {
        ScriptEngine e;
        // The left value goes through variable a and the right one is a literal, so truncation is
        // checked for both kinds of operand. Only the path that continues sets r to 1.
        ASSERT_TRUE(e.load(std::string("var a number 0\nvar r number 0\n"
                                       "function main\n    set @a, ") +
                           c.left + "\n    if $a, " + c.test + ", " + c.right +
                           ", L4\n    set @r, 1\n    yield\nL4:\n    yield\nend\n"));
        e.step();
        EXPECT_EQ(e.var(1) == 1.0f, c.continues) << c.left << " " << c.test << " " << c.right;
    }
}

TEST(Interpreter, KeyTestContinuesWhileHeldAndJumpsWhenReleased) {
    const std::string program =
        "var r number 0\n"
        "function main\n    key 37, L2\n    set @r, 1\nL2:\n    yield\nend\n";
    struct Case {
        bool held;
        float r;
    };
    for (const Case& c : {Case{true, 1.0f}, Case{false, 0.0f}}) {
        ScriptEngine e;
        ASSERT_TRUE(e.load(program));
        // The key state is written straight into the table before the step, because the program
        // reads it while it runs.
        e.engine.state().keyDown[37] = c.held ? 1 : 0;
        e.step();
        EXPECT_EQ(e.var(0), c.r) << c.held;
    }
    // Codes outside the key table do nothing: no jump.
    for (const char* key : {"256", "-1", "1e12"}) {
        ScriptEngine e;
        ASSERT_TRUE(e.load(std::string("var r number 0\nfunction main\n    key ") + key +
                           ", L2\n    set @r, 1\nL2:\n    yield\nend\n"));
        e.step();
        EXPECT_EQ(e.var(0), 1.0f) << key;
    }
}

// Division works on floats, so dividing by zero gives infinity or NaN. The remainder works on
// truncated values and leaves its destination alone when the divisor is 0, which is why mod0 is
// set to 5 first.
TEST(Interpreter, ArithmeticFollowsRealDivisionAndRefusesARemainderByZero) {
    ScriptEngine e;
    ASSERT_TRUE(e.load(
        "var inf number 0\nvar nan number 0\nvar mod0 number 0\nvar mod number 0\nvar neg number 0\n"
        "var sum number 0\nvar odd number 0\n"
        "function main\n"
        "    arith $inf, 1, /, 0\n"
        "    arith $nan, 0, /, 0\n"
        "    set @mod0, 5\n"
        "    arith $mod0, 7, %, 0\n"
        "    arith $mod, 7.9, %, -3.2\n"
        "    arith $neg, -7, %, 3\n"
        "    arith $sum, 2.5, *, 4\n"
        "    arith $sum, $sum, -, 0.5\n"
        "    set @odd, 3\n"
        "    arith $odd, 1, 9, 1\n"  // an unknown selector changes nothing
        "    arith 0, 1, +, 1\n"     // no destination variable: nothing
        "end\n"));
    e.step();
    // This also covers the last arith: had its literal destination 0 been taken as variable 0, the
    // infinity would have become 2.
    EXPECT_TRUE(std::isinf(e.var(0)) && e.var(0) > 0);
    EXPECT_TRUE(std::isnan(e.var(1)));
    EXPECT_EQ(e.var(2), 5.0f);
    // 7.9 % -3.2 is computed as 7 % -3 = 1, where a floating-point remainder would give about 1.5.
    // The sign follows the dividend, so -7 % 3 below gives -1.
    EXPECT_EQ(e.var(3), 1.0f);
    EXPECT_EQ(e.var(4), -1.0f);
    EXPECT_EQ(e.var(5), 9.5f);
    EXPECT_EQ(e.var(6), 3.0f);
    for (int i = 7; i < 100; ++i) EXPECT_EQ(e.var(i), 0.0f) << i;
}

// Variable numbers run from 0 to 99 and are truncated before use. 99 is still written, while 100,
// -1 and 3e9 are passed over and the program carries on.
TEST(Interpreter, SetVariableTakesLiteralsAndRefusesNumbersOutsideTheTable) {
    ScriptEngine e;
    ASSERT_TRUE(e.load(
        "var a number 0\nvar b number 0\n"
        "function main\n"
        "    set @b, 4\n"
        "    set @a, 2, #2=$b=6\n"  // literal 2 of the slot is taken, not the variable
        "    set 99, 1.5\n    set 100, 7\n    set -1, 7\n    set 3e9, 7\n    set 0.9, 8\n"
        "end\n"));
    e.step();
    EXPECT_EQ(e.var(0), 8.0f);  // 0.9 truncates to variable 0; the earlier set of a gave 6
    EXPECT_EQ(e.var(1), 4.0f);
    EXPECT_EQ(e.var(99), 1.5f);
}

// A refused jump or call has no effect beyond taking its turn, and the next instruction runs. A
// start position equal to the function's length is still valid, but one past it is not.
TEST(Interpreter, JumpsAndCallsToNothingAreRefused) {
    ScriptEngine e;
    ASSERT_TRUE(e.load(
        "var r number 0\n"
        "function main\n"
        "    call 7, 0\n"        // no function 7
        "    jump @main, 99\n"   // past the end of main
        "    call @sub, 3\n"     // past the end of sub (2 instructions)
        "    jump -1, 0\n"
        "    call @sub, 2\n"     // the end itself: the call returns at once
        "    arith $r, $r, +, 1\n"
        "    call @sub, 1\n"
        "    yield\n"
        "end\n"
        "function sub\n    arith $r, $r, +, 10\n    arith $r, $r, +, 100\nend\n"));
    e.step();
    // The total is 1 from main plus 100 from the call that enters sub at position 1, which skips
    // the addition of 10. Had one of the refused calls entered sub at its start, another 110 would
    // show.
    EXPECT_EQ(e.var(0), 101.0f);
    EXPECT_EQ(e.runtime().callDepth, 0);
    EXPECT_FALSE(e.runtime().ended);
}

// A jump leaves no call pending, so the end of other has nowhere to return to and main's set of 5
// is never reached.
TEST(Interpreter, AFunctionReachedByAJumpEndsTheProgramWhenItRunsOffItsEnd) {
    ScriptEngine e;
    ASSERT_TRUE(e.load(
        "var r number 0\n"
        "function main\n    jump @other, 0\n    set @r, 5\nend\n"
        "function other\n    set @r, 1\nend\n"));
    e.step();
    EXPECT_EQ(e.var(0), 1.0f);
    EXPECT_TRUE(e.runtime().ended);
}

TEST(Interpreter, PrintQueuesItsTextLiterally) {
    ScriptEngine e;
    ASSERT_TRUE(e.load("function main\n    print 10.7, -3.2, \"100% %s %n %d\"\n    yield\nend\n"));
    e.step();
    const TextQueue& q = e.engine.state().textQueue;
    // step() empties the queue before it runs, so the count covers this step alone. The percent
    // signs must survive, since script text is data and not a format string, and the coordinates
    // are truncated towards zero.
    ASSERT_EQ(q.count, 1);
    EXPECT_EQ(q.lines[0]->text, "100% %s %n %d");
    EXPECT_EQ(q.lines[0]->x, 10);
    EXPECT_EQ(q.lines[0]->y, -3);
}

TEST(Interpreter, PicturesAndModelsGoToTheirLoadersWithTheirSlots) {
    ScriptEngine e;
    ASSERT_TRUE(e.load(
        "function main\n"
        "    picture 3, \"Pic\\\\a.png\"\n"
        "    picture 1024, \"b.png\"\n"
        "    picture -1, \"c.png\"\n"
        "    model 5, \"人.zkp\"\n"
        "    model 256, \"x.zkp\"\n"
        "end\n"));
    e.step();
    ASSERT_EQ(e.pictures.size(), 1u);
    EXPECT_EQ(e.pictures[0], std::make_pair(3, std::string("Pic\\a.png")));
    ASSERT_EQ(e.models.size(), 1u);
    EXPECT_EQ(e.models[0].first, 5);
    EXPECT_EQ(e.models[0].second, "\x90\x6c.zkp");  // handed on as Shift-JIS
    // The recording loader fills nothing in, so the slot was made before or around the loader call
    // and not by it.
    EXPECT_NE(e.engine.state().modelSlots[5], nullptr);
    // Only the model number past its table shows a message; pictures 1024 and -1 are dropped
    // silently.
    ASSERT_EQ(e.messages.shown.size(), 1u);
    EXPECT_EQ(e.messages.shown[0], "Model3_Init(256) 最大数を超えました。");
}

TEST(Interpreter, ObjectAndModelOpcodesActOnExistingSlotsOnly) {
    ScriptEngine e;
    ASSERT_TRUE(e.load(
        "var x number 0\n"
        "function main\n"
        "    set @x, 1.5\n"
        "    position 2, $x, 2, 3\n"
        "    rotation 2, 10, 20, 30\n"
        "    scale 2, 4, 5, 6\n"
        "    position 3, 9, 9, 9\n"
        "    position 512, 9, 9, 9\n"
        "    position -1, 9, 9, 9\n"
        "    lighting 1, 0\n"
        "    lighting 0, nan:7fc00000\n"
        "    motion 1, 0\n"
        "    drawmode 1, 2\n"
        "    yield\n"
        "end\n"));
    // Object 2 and models 0 and 1 are made by hand because the opcodes create nothing themselves.
    // The values set below differ from what the program should leave, so that each change can be
    // seen: rotation must clear useQuaternion, and the NaN must turn lighting back on.
    ASSERT_NE(ObjectInit(e.engine, 2), nullptr);
    e.engine.state().objectTransforms[2]->useQuaternion = 1;
    Model3_Init(e.engine, 0);
    Model3_Init(e.engine, 1);
    e.engine.state().modelSlots[0]->lighting = 0;
    // Without a shader level, drawmode would store 0 whatever the program asked for.
    e.engine.state().shaderLevel = 5;
    e.step();
    const ObjectSlot& o = *e.engine.state().objectSlots[2];
    EXPECT_EQ(o.position.x, 1.5f);
    EXPECT_EQ(o.position.z, 3.0f);
    EXPECT_EQ(o.rotation.y, 20.0f);
    EXPECT_EQ(o.scale.z, 6.0f);
    EXPECT_EQ(e.engine.state().objectTransforms[2]->useQuaternion, 0);
    EXPECT_EQ(e.engine.state().objectSlots[3], nullptr);
    const ModelSlot& m1 = *e.engine.state().modelSlots[1];
    EXPECT_EQ(m1.lighting, 0);
    EXPECT_EQ(m1.animated, 1);
    EXPECT_EQ(m1.shadingType, ShadingType::Welded);
    EXPECT_EQ(m1.rebuild, 1);
    EXPECT_EQ(e.engine.state().modelSlots[0]->lighting, 1);  // a NaN counts as not 0
}

TEST(Interpreter, CameraAndLightGoThroughTheEngineAndTheStepResetsTheLight) {
    ScriptEngine e;
    ASSERT_TRUE(e.load(
        "var z number -20\n"
        "function main\n    set @z, -20\n    eye 1, 2, $z\n    lookat 4, 5, 6\n    light 7, 8, 9\n    yield\nend\n"));
    e.engine.state().runMode = RunScript;
    // This is the engine's own step and not the fixture's step(), which only calls runStep. It
    // needs the run mode set above to reach the script, and it is what puts the light back.
    e.engine.step();
    const EngineState& st = e.engine.state();
    EXPECT_EQ(st.eye.z, -20.0f);
    EXPECT_EQ(st.target.y, 5.0f);
    EXPECT_EQ(st.lightPosition.x, -500.0f);  // the step puts the light back after the program ran
}

TEST(Interpreter, RequestsAreListedUntilTheListIsFull) {
    ScriptEngine e;
    ASSERT_TRUE(e.load(
        "var v number 0\n"
        "function main\n    set @v, 8.8\n"
        "L1:\n    request 1.9, $v, -3.5, #0=77, #4=99\n    jump @main, 1\nend\n"));
    e.step();
    // The set takes one instruction, and the other 999 make 499 turns of request and jump plus one
    // more request, so 500 requests in all.
    ASSERT_EQ(e.store().requestCount, 500);
    EXPECT_EQ(e.store().requests[0].a, 1);
    EXPECT_EQ(e.store().requests[0].b, 8);
    EXPECT_EQ(e.store().requests[0].c, -3);
    // Two more steps ask for 500 each, 1500 in total, but the count stops at the capacity.
    e.step(2);
    EXPECT_EQ(e.store().requestCount, kScriptRequestCapacity);
}

TEST(Interpreter, FolderHandsItsTextOn) {
    ScriptEngine e;
    ASSERT_TRUE(e.load("function main\n    folder \"Data\\\\Sub\"\nend\n"));
    e.step();
    ASSERT_EQ(e.folders.size(), 1u);
    // The backslash is escaped once for C++ and once for the assembler, so a single one reaches
    // the loader.
    EXPECT_EQ(e.folders[0], "Data\\Sub");
}

TEST(Interpreter, UnknownOpcodesDoNothingAndAnEndedProgramStaysEnded) {
    ScriptEngine e;
    ASSERT_TRUE(e.load(
        "var r number 0\n"
        "function main\n    opcode 1, #0=5\n    opcode 2\n    opcode 23\n    opcode -4\n    nop\n"
        "    arith $r, $r, +, 1\nend\n"));
    e.step();
    EXPECT_EQ(e.var(0), 1.0f);
    EXPECT_TRUE(e.runtime().ended);
    // A program that started over here would raise r to 2.
    e.step();
    EXPECT_EQ(e.var(0), 1.0f);
}

}  // namespace
}  // namespace qv
