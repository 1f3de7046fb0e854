#pragma once
// What the start-up sequence and the main loop ask of the script VM.
#include <string>

#include "base/result.h"

namespace qv {
class EngineContext;
// Creates the script store and its function 0, reads the program file and resets the runtime.
// A missing file is refused in silence, a file beyond a limit of the format with a message (the
// program then ends at its first step).
Result readScriptFile(EngineContext& engine, const std::string& path);
// The same sequence as the start-up path asks for it: true when the program was read.
inline bool startScriptProgram(EngineContext& engine, const std::string& sjisPath) {
    return readScriptFile(engine, sjisPath).ok();
}
// Current function 0, position 0, every variable 0 and every text empty, no call pending.
void resetRuntime(EngineContext& engine);
// Runs the program for one fixed step.
void runStep(EngineContext& engine);
}  // namespace qv
