/*
 * Turns the inspector's view of the script machine into JSON and runs a loaded program up to a
 * chosen instruction. The breakpoint text is first resolved against the program in the engine's
 * state, which gives a function and an instruction index. These go to the run loop, which sets the
 * breakpoint in the engine's inspector session, steps the engine, and ends by writing the
 * session's view through the same JSON conversion. A program has to be loaded before the text is
 * parsed, since names and instruction counts come from it.
 */
#include "tools/json/inspector_json.h"

#include <algorithm>

#include "core/engine.h"
#include "core/inspector_session.h"
#include "base/text/sjis.h"
#include "base/text/number_text.h"
#include "script/script_debugger.h"
#include "script/script_store.h"
#include "tools/json/script_json.h"
#include "world/engine_state.h"

namespace qv::tools {

using nlohmann::json;

// The members "functionName" and "text" appear only when the view carries its function list and
// the current position is found there, so readers of the JSON must allow for their absence.
json scriptViewJson(const inspector::ScriptView& v) {
    json j;
    j["loaded"] = v.loaded;
    j["ended"] = v.ended;
    j["stopped"] = v.stopped;
    j["function"] = v.currentFunction;
    j["instruction"] = v.position;
    j["budgetUsed"] = v.budgetUsed;
    j["budget"] = v.budget;
    j["breakpointHits"] = v.breakpointHits;
    if (v.functions) {
        for (const inspector::FunctionView& f : *v.functions) {
            if (f.index != v.currentFunction) continue;
            j["functionName"] = f.name;
            for (const inspector::ListingLine& line : f.lines)
                if (line.instruction == v.position) j["text"] = line.text.substr(line.text.find_first_not_of(' '));
        }
    }
    json vars = json::array();
    for (const inspector::VariableView& var : v.variables) {
        json jv;
        jv["index"] = var.index;
        // Entries at or past variableCount have no declared name or type: they get only their
        // index and value. With a count of 3, index 2 is named and index 3 is not.
        if (var.index < v.variableCount) {
            jv["name"] = var.name;
            jv["type"] = var.type == 0 ? json("number") : var.type == 1 ? json("text") : json(var.type);
        }
        jv["value"] = realJson(var.value);
        if (var.index < v.variableCount && var.type == 1) jv["text"] = var.text;
        vars.push_back(jv);
    }
    j["variables"] = vars;
    json calls = json::array();
    for (const inspector::CallView& c : v.callStack)
        calls.push_back({{"function", c.function}, {"functionName", c.functionName}, {"instruction", c.position}});
    j["callStack"] = calls;
    json breaks = json::array();
    for (const auto& [f, i] : v.breakpoints) breaks.push_back({{"function", f}, {"instruction", i}});
    j["breakpoints"] = breaks;
    return j;
}

Result parseBreakpoint(Engine& engine, const std::string& text, int& function, int& instruction) {
    const ScriptStore* store = scriptStoreOf(engine.state());
    // Splits at the last colon, so a function name may hold colons itself: "a:b:12" is function
    // "a:b", instruction 12.
    const std::size_t colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0)
        return Result::failure(FailureKind::BadFormat, "--break takes FUNCTION:INSTRUCTION, not '" + text + "'");
    const std::string name = text.substr(0, colon);
    std::int64_t n = 0;
    const std::string at = text.substr(colon + 1);
    // This bounds the index only by the fixed capacity; the function's own length is checked once
    // the function is known.
    if (Result read = parseWholeNumber("--break instruction", at, 0, kScriptInstructionCapacity - 1, n); !read)
        return read;
    instruction = static_cast<int>(n);
    // A function given by number, else by name.
    if (parseWholeNumber("--break function", name, 0, kScriptFunctionCapacity - 1, n)) {
        function = static_cast<int>(n);
    } else {
        function = -1;
        // Names are compared as Shift-JIS bytes, so the UTF-8 argument is converted first. The
        // lowest-numbered match wins.
        const std::string sjis = utf8ToSjis(name);
        if (store)
            for (std::size_t f = 0; f < store->functions.size() && function < 0; ++f)
                if (store->functions[f] && store->functions[f]->name.view() == sjis) function = static_cast<int>(f);
        if (function < 0)
            return Result::failure(FailureKind::NotFound, "--break: the program has no function named '" + name + "'");
    }
    const ScriptFunction* fn = store ? store->function(function) : nullptr;
    if (!fn)
        return Result::failure(FailureKind::NotFound, "--break: the program has no function " + std::to_string(function));
    // Indexes count from 0: with 5 instructions, 4 is the last one accepted.
    if (instruction >= fn->instructionCount)
        return Result::failure(FailureKind::NotFound,
                               "--break: function " + std::to_string(function) + " has " +
                                   std::to_string(fn->instructionCount) + " instructions, none at " +
                                   std::to_string(instruction));
    return Result::success();
}

bool runToBreakpoint(Engine& engine, int function, int instruction, long maxSteps, json& out) {
    InspectorSession& session = engine.inspectorSession();
    session.addScriptBreakpoint(engine, function, instruction);
    EngineState& st = engine.state();
    long n = 0;
    bool hit = false;
    while (n < maxSteps && !hit) {
        // Looked up again before each step, so a program that ended in the previous step stops the
        // loop with `hit` still false.
        const ScriptStore* store = scriptStoreOf(st);
        if (!store || store->runtime.ended) break;
        // Emptied each time so that text queued by earlier steps does not pile up over a long run.
        st.textQueue.count = 0;
        engine.step();
        ++n;
        hit = scriptStopped(engine);
    }
    // Filled in whether or not the breakpoint was reached; "step" counts the stopping step too, so
    // a stop in the first step gives 1.
    out["breakpoint"] = {{"function", function}, {"instruction", instruction}};
    out["hit"] = hit;
    out["step"] = n;
    out["state"] = scriptViewJson(session.buildView(engine).script);
    return hit;
}

}  // namespace qv::tools
