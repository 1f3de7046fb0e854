#pragma once
// What the start-up sequence and the main loop ask of the script VM.
#include <string>

namespace qv {
class EngineContext;
// Creates the script store and its function 0, reads the program file and resets the runtime.
// False when the file is missing or was refused (the program then ends at its first step).
bool startScriptProgram(EngineContext& engine, const std::string& sjisPath);
// The same sequence under the name the start-up path uses.
bool readScriptFile(EngineContext& engine, const std::string& path);
// Current function 0, position 0, every variable 0 and every text empty, no call pending.
void resetRuntime(EngineContext& engine);
// Runs the program for one fixed step.
void runStep(EngineContext& engine);
}  // namespace qv
