#pragma once
// What a debugger asks of the interpreter: breakpoints on instructions, a stop before the next
// instruction, and where a step that was cut short stands. The store holds one only once a debugger
// was attached; without one, or with nothing asked of it, the interpreter runs its plain loop.
#include <cstdint>
#include <vector>

namespace qv {

struct ScriptStore;
class EngineContext;

struct ScriptBreakpoint {
    std::int32_t function = 0;
    std::int32_t instruction = 0;
    bool operator==(const ScriptBreakpoint&) const = default;
};

struct ScriptDebugger {
    std::vector<ScriptBreakpoint> breakpoints;
    // Step one instruction: the next instruction to run stops first (in this step or a later one).
    bool stopBeforeNext = false;

    // A step stopped before the instruction at the current position; the next runStep runs that
    // instruction and the rest of the same step, with the budget it had left.
    bool stopped = false;
    // Instructions the step counted against its budget when it stopped.
    std::int32_t stoppedExecuted = 0;
    // Breakpoints hit since the debugger was attached.
    std::int64_t hits = 0;

    bool asksAnything() const { return stopBeforeNext || !breakpoints.empty(); }
    bool has(int function, int instruction) const;
    // Adds the breakpoint, or removes it when it is set; true when it is set afterwards.
    bool toggle(int function, int instruction);
};

// The store's debugger, made on first use (the store must exist).
ScriptDebugger& attachDebugger(ScriptStore& store);
// The store's debugger, or null when none was attached (or no store exists).
ScriptDebugger* debuggerOf(EngineContext& engine);
const ScriptDebugger* debuggerOf(const ScriptStore& store);
// True while a step of the program was cut short at a breakpoint (or a single-instruction step).
bool scriptStopped(EngineContext& engine);

}  // namespace qv
