// Breakpoints and single instructions in the script machine: where a step stops, what it has done by
// then, and that the rest of the step runs as if it had never stopped.
#include <gtest/gtest.h>

#include "script/script_debugger.h"
#include "tests/script/script_fixture.h"

namespace qv {
namespace {

using test::ScriptEngine;

// A loop that counts in two variables, calls a function and yields once per turn.
const char* kCounting =
    "var n number 0\nvar m number 0\nvar k number 0\n"
    "function main\n"
    "    arith $n, $n, +, 1\n"      // 0
    "    call @bump, 0\n"           // 1
    "    arith $m, $m, +, 2\n"      // 2
    "    yield\n"                   // 3
    "    jump @main, 0\n"           // 4
    "end\n"
    "function bump\n"
    "    arith $k, $k, +, 10\n"     // 0
    "    arith $k, $k, *, 2\n"      // 1
    "end\n";

struct Snapshot {
    float n, m, k;
    int function, position, depth;
    bool operator==(const Snapshot&) const = default;
};

Snapshot snapshot(ScriptEngine& e) {
    return {e.var(0), e.var(1), e.var(2), e.runtime().currentFunction, e.runtime().position, e.runtime().callDepth};
}

TEST(ScriptDebugger, ABreakpointStopsBeforeItsInstructionWithWhatRanBefore) {
    ScriptEngine e;
    ASSERT_TRUE(e.load(kCounting));
    ScriptDebugger& d = attachDebugger(e.store());
    d.toggle(1, 1);  // bump's second instruction
    e.step();
    ASSERT_TRUE(d.stopped);
    EXPECT_EQ(d.hits, 1);
    EXPECT_EQ(e.runtime().currentFunction, 1);
    EXPECT_EQ(e.runtime().position, 1);
    EXPECT_EQ(e.runtime().callDepth, 1);
    EXPECT_EQ(e.runtime().callPositions[0], 1);
    EXPECT_EQ(e.var(0), 1.0f);
    EXPECT_EQ(e.var(2), 10.0f);  // the addition ran, the doubling has not
    EXPECT_EQ(e.runtime().lastStepExecuted, 3);
    // The rest of the step: the doubling, the return, the main function up to its yield.
    e.step();
    EXPECT_FALSE(d.stopped);
    EXPECT_EQ(e.var(2), 20.0f);
    EXPECT_EQ(e.var(1), 2.0f);
    EXPECT_EQ(e.runtime().position, 4);
    EXPECT_EQ(e.runtime().lastStepExecuted, 6);  // the whole step counted once: 0, 1, b0, b1, 2, 3
}

TEST(ScriptDebugger, ARunThatStopsEndsInTheSameStateAsOneThatDoesNot) {
    ScriptEngine plain, broken;
    ASSERT_TRUE(plain.load(kCounting));
    ASSERT_TRUE(broken.load(kCounting));
    ScriptDebugger& d = attachDebugger(broken.store());
    d.toggle(0, 2);
    d.toggle(1, 0);
    for (int s = 0; s < 5; ++s) {
        plain.step();
        do broken.step();
        while (d.stopped);  // each cut step is finished before the next begins
        EXPECT_EQ(snapshot(plain), snapshot(broken)) << "step " << s;
    }
    EXPECT_EQ(d.hits, 10);
}

TEST(ScriptDebugger, StepOneInstructionStopsBeforeTheNextEvenInALaterStep) {
    ScriptEngine e;
    ASSERT_TRUE(e.load(kCounting));
    ScriptDebugger& d = attachDebugger(e.store());
    d.toggle(0, 2);
    e.step();
    ASSERT_TRUE(d.stopped);
    d.breakpoints.clear();
    d.stopBeforeNext = true;
    e.step();  // runs instruction 2 only
    EXPECT_TRUE(d.stopped);
    EXPECT_EQ(e.runtime().position, 3);
    EXPECT_EQ(e.var(1), 2.0f);
    d.stopBeforeNext = true;
    e.step();  // the yield ends the step: nothing stands
    EXPECT_FALSE(d.stopped);
    EXPECT_TRUE(d.stopBeforeNext);
    e.step();  // the next step stops before its first instruction
    EXPECT_TRUE(d.stopped);
    EXPECT_EQ(e.runtime().position, 4);
    EXPECT_EQ(d.hits, 1);  // single instructions are not breakpoint hits
}

TEST(ScriptDebugger, TheBudgetCountsAcrossAStop) {
    ScriptEngine e;
    ASSERT_TRUE(e.load("var n number 0\nfunction main\n    arith $n, $n, +, 1\n    jump @main, 0\nend\n"));
    ScriptDebugger& d = attachDebugger(e.store());
    // Stopping at instruction 0 every turn, the step still ends after 1000 instructions in all.
    d.toggle(0, 0);
    int stops = 0;
    do {
        e.step();
        ++stops;
    } while (d.stopped && stops < 2000);
    // The first step stops before its very first instruction, then once per turn of two instructions.
    EXPECT_EQ(e.var(0), 500.0f);
    EXPECT_EQ(stops, 501);
    EXPECT_EQ(e.runtime().lastStepExecuted, 1000);
}

TEST(ScriptDebugger, ADebuggerThatAsksNothingLeavesThePlainRun) {
    ScriptEngine plain, attached;
    ASSERT_TRUE(plain.load(kCounting));
    ASSERT_TRUE(attached.load(kCounting));
    ScriptDebugger& d = attachDebugger(attached.store());
    d.toggle(0, 1);
    d.toggle(0, 1);  // set and removed
    EXPECT_FALSE(d.asksAnything());
    for (int s = 0; s < 3; ++s) {
        plain.step();
        attached.step();
        EXPECT_FALSE(d.stopped);
        EXPECT_EQ(snapshot(plain), snapshot(attached));
    }
}

TEST(ScriptDebugger, ANewProgramForgetsACutStep) {
    ScriptEngine e;
    ASSERT_TRUE(e.load(kCounting));
    ScriptDebugger& d = attachDebugger(e.store());
    d.toggle(0, 2);
    e.step();
    ASSERT_TRUE(d.stopped);
    resetRuntime(e.engine);
    EXPECT_FALSE(scriptStopped(e.engine));
}

}  // namespace
}  // namespace qv
