/*
 * Keeps the breakpoint list and gives access to the debugger owned by the script store. Lookups
 * return null when there is no store or debugger, so asking does not create one; only
 * attachDebugger does.
 */
#include "script/script_debugger.h"

#include <algorithm>

#include "script/script_store.h"
#include "world/context.h"

namespace qv {

bool ScriptDebugger::has(int function, int instruction) const {
    return std::find(breakpoints.begin(), breakpoints.end(), ScriptBreakpoint{function, instruction}) != breakpoints.end();
}

// Searching before adding keeps each function and instruction pair in the list at most once, so
// one erase is enough to clear it.
bool ScriptDebugger::toggle(int function, int instruction) {
    const ScriptBreakpoint b{function, instruction};
    const auto at = std::find(breakpoints.begin(), breakpoints.end(), b);
    if (at != breakpoints.end()) {
        breakpoints.erase(at);
        return false;
    }
    breakpoints.push_back(b);
    return true;
}

ScriptDebugger& attachDebugger(ScriptStore& store) {
    if (!store.debugger) store.debugger = std::make_unique<ScriptDebugger>();
    return *store.debugger;
}

ScriptDebugger* debuggerOf(EngineContext& engine) {
    ScriptStore* store = scriptStoreOf(engine.state());
    return store ? store->debugger.get() : nullptr;
}

const ScriptDebugger* debuggerOf(const ScriptStore& store) { return store.debugger.get(); }

bool scriptStopped(EngineContext& engine) {
    const ScriptDebugger* d = debuggerOf(engine);
    return d && d->stopped;
}

}  // namespace qv
