#pragma once
// The script store: the program (functions of fixed-size instructions), its variables, the request
// list and the interpreter's runtime state. One per process, created when Program.ZKS is run.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "script/script_debugger.h"
#include "world/subsystem_record.h"
#include "world/fixed_text.h"

namespace qv {

class EngineContext;
struct EngineState;

constexpr int kScriptVariableCapacity = 100;
constexpr int kScriptFunctionCapacity = 100;
constexpr int kScriptInstructionCapacity = 1000;
constexpr int kScriptOperandCount = 5;
constexpr int kScriptRequestCapacity = 1023;
constexpr int kScriptCallDepthCapacity = 100;
constexpr int kScriptStepBudget = 1000;
constexpr std::int32_t kScriptVersion = 2003050;

enum ScriptVariableType : std::int32_t { ScriptNumber = 0, ScriptText = 1 };

struct ScriptInstruction {
    std::int32_t opcode = 0;
    std::array<float, kScriptOperandCount> values{};
    Text256 text;
    std::array<std::int32_t, kScriptOperandCount> extra{};
    // -1: operand k is values[k]; 0..99: operand k is that numeric variable.
    std::array<std::int32_t, kScriptOperandCount> varRefs{-1, -1, -1, -1, -1};
};

struct ScriptFunction {
    Text256 name;
    std::int32_t instructionCount = 0;
    // Holds instructionCount entries (at most 1000); positions past it read as opcode 0.
    std::vector<ScriptInstruction> instructions;
};

struct ScriptRequest {
    std::int32_t a = 0, b = 0, c = 0;
};

struct ScriptRuntime {
    std::int32_t currentFunction = 0;
    std::int32_t position = 0;
    bool running = false;
    bool ended = false;
    std::int32_t callDepth = 0;
    std::array<std::int32_t, kScriptCallDepthCapacity> callFunctions{};
    std::array<std::int32_t, kScriptCallDepthCapacity> callPositions{};
    // Instructions the last step counted against its budget (one store per step).
    std::int32_t lastStepExecuted = 0;
};

// What opcodes 7, 9 and 20 hand their texts to (Shift-JIS bytes). A store starts with the engine's own;
// tests and the fuzzer put recorders in their place.
struct ScriptLoaders {
    std::function<bool(EngineContext&, int pictureSlot, const std::string& sjisFileName)> loadPicture;
    std::function<bool(EngineContext&, int modelSlot, const std::string& sjisFileName)> loadModel;
    std::function<void(EngineContext&, const std::string& sjisFolder)> changeFolder;
};

struct ScriptStore : SubsystemRecord {
    std::array<ScriptRequest, kScriptRequestCapacity> requests{};
    std::int32_t requestCount = 0;

    // Function table by number; entry 0 is the main function. Grows with the file, up to 100 entries;
    // a null entry (a record the file did not hold) is no function.
    std::vector<std::unique_ptr<ScriptFunction>> functions;
    std::int32_t functionCount = 0;

    std::int32_t variableCount = 0;
    std::array<Text256, kScriptVariableCapacity> variableNames{};
    std::array<std::int32_t, kScriptVariableCapacity> variableTypes{};
    std::array<float, kScriptVariableCapacity> variables{};
    std::array<Text256, kScriptVariableCapacity> variableTexts{};

    ScriptRuntime runtime;
    ScriptLoaders loaders;
    // Breakpoints and stepping; null until a debugger attaches.
    std::unique_ptr<ScriptDebugger> debugger;

    // The function with this number, or null.
    ScriptFunction* function(int number) const {
        return number >= 0 && number < static_cast<int>(functions.size()) ? functions[number].get() : nullptr;
    }
};

// The store of the engine, created zero-filled with function 0 on first use.
ScriptStore& createStore(EngineContext& engine);
// The store the state holds, or null before the first script file.
ScriptStore* scriptStoreOf(EngineState& state);
const ScriptStore* scriptStoreOf(const EngineState& state);
// Empties the program and the runtime, marks the program ended and releases every model slot.
// Does nothing while no store exists.
void resetStore(EngineContext& engine);

}  // namespace qv
