#pragma once
// The inspector's view of the script machine as JSON: what run-script --break prints, the same state
// the script panel shows.
#include <string>

#include <nlohmann/json.hpp>

#include "base/result.h"
#include "base/ui/inspector_view.h"

namespace qv {
class Engine;
}

namespace qv::tools {

nlohmann::json scriptViewJson(const inspector::ScriptView& view);

// Parses FUNCTION:INSTRUCTION (a function number or name, an instruction index) against the loaded
// program. BadFormat when the text is not of that form, NotFound when the program has no such place.
Result parseBreakpoint(Engine& engine, const std::string& text, int& function, int& instruction);

// Runs the loaded program step by step until the breakpoint stops it (at most `maxSteps` steps) and
// prints the machine's state as JSON into `out`; false when it never stopped.
bool runToBreakpoint(Engine& engine, int function, int instruction, long maxSteps, nlohmann::json& out);

}  // namespace qv::tools
