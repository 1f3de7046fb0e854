#pragma once
// What the start-up sequence and the main loop ask of the script VM.
#include <string>

namespace qv {
class Engine;
// Creates the script store and its function 0, reads the program file and resets the runtime.
bool startScriptProgram(Engine& engine, const std::string& sjisPath);
// Runs the program for one fixed step.
void runStep(Engine& engine);
}  // namespace qv
