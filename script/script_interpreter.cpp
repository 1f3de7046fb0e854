// The script interpreter: one slice of the program per fixed step.
//
// Operands that name nothing the program could mean are refused without effect:
// - opcode 3 with a variable number outside 0..99, opcode 4 with a destination reference of -1 or an
//   unknown selector, and a remainder by zero: the instruction does nothing;
// - object numbers outside 0..511, model numbers outside 0..255 (the slot operations refuse them; loading
//   a model into such a slot shows Model3_Init's message), picture slots outside 0..1023: nothing;
// - a key code outside 0..255: the instruction does nothing (no jump);
// - a jump or call to a function that does not exist, or to an instruction past the target function's
//   end (indices 0..instruction count are valid; the count itself is the function's end): nothing;
// - a non-main function running off its end with no call pending: the program ends.
#include <cstdint>

#include "assets/object_operations.h"
#include "assets/slot_operations.h"
#include "world/context.h"
#include "world/engine_state.h"
#include "world/text_queue.h"
#include "world/truncate_to_int.h"
#include "script/script_debugger.h"
#include "script/script_program.h"
#include "script/script_store.h"

namespace qv {

namespace {

enum Opcode : std::int32_t {
    OpSetVariable = 3,
    OpArithmetic = 4,
    OpConditional = 5,
    OpPrint = 6,
    OpPicture = 7,
    OpRequest = 8,
    OpLoadModel = 9,
    OpPosition = 10,
    OpRotation = 11,
    OpScale = 12,
    OpLighting = 13,
    OpMotion = 14,
    OpDrawMode = 15,
    OpEye = 16,
    OpTarget = 17,
    OpLight = 18,
    OpKeyTest = 19,
    OpFolder = 20,
    OpCallOrJump = 21,
    OpYield = 22,
    // Ours: the authoring tool's programs have no way to make an object, so a program of our own that
    // shows a model it loads makes its object with this. The tool writes opcodes 3 to 22 only.
    OpPlaceObject = 100,
};

const ScriptInstruction kNoInstruction{};

class Interpreter {
public:
    Interpreter(EngineContext& engine, ScriptStore& store) : engine_(engine), s_(store), rt_(store.runtime) {}

    void runStep() {
        rt_.running = true;
        int executed = 0;
        while (rt_.running) {
            if (++executed > kScriptStepBudget) rt_.running = false;
            const ScriptFunction* fn = s_.function(rt_.currentFunction);
            if (!fn || rt_.position >= fn->instructionCount) returnFromFunction();
            if (!rt_.running) {
                --executed;  // counted, not run
                break;
            }
            execute(instructionAt(rt_.currentFunction, rt_.position));
            ++rt_.position;
        }
        rt_.lastStepExecuted = executed;
    }

    // The same loop with the debugger's stops: before an instruction that holds a breakpoint, or the
    // next one after a single-instruction step, the step ends there as if it had yielded, and the next
    // runStep goes on with that instruction and the budget the step had left.
    void runStepWithDebugger(ScriptDebugger& d) {
        rt_.running = true;
        const bool resuming = d.stopped;
        int executed = resuming ? d.stoppedExecuted : 0;
        bool standing = resuming;  // the instruction it stopped before runs now, without stopping again
        d.stopped = false;
        while (rt_.running) {
            if (++executed > kScriptStepBudget) rt_.running = false;
            const ScriptFunction* fn = s_.function(rt_.currentFunction);
            if (!fn || rt_.position >= fn->instructionCount) returnFromFunction();
            if (!rt_.running) {
                --executed;
                break;
            }
            if (!standing && (d.stopBeforeNext || d.has(rt_.currentFunction, rt_.position))) {
                if (!d.stopBeforeNext) ++d.hits;
                d.stopBeforeNext = false;
                d.stopped = true;
                d.stoppedExecuted = executed - 1;  // the stopped instruction counts when it runs
                rt_.running = false;
                rt_.lastStepExecuted = executed - 1;
                return;
            }
            standing = false;
            execute(instructionAt(rt_.currentFunction, rt_.position));
            ++rt_.position;
        }
        rt_.lastStepExecuted = executed;
    }

private:
    void end() {
        rt_.ended = true;
        rt_.running = false;
    }

    void returnFromFunction() {
        if (rt_.currentFunction == 0 || rt_.callDepth <= 0) {
            end();
            return;
        }
        --rt_.callDepth;
        rt_.currentFunction = rt_.callFunctions[rt_.callDepth];
        rt_.position = rt_.callPositions[rt_.callDepth] + 1;
    }

    // Positions from the count on hold opcode 0.
    const ScriptInstruction& instructionAt(int function, int position) const {
        const ScriptFunction* fn = s_.function(function);
        if (!fn || position < 0 || position >= static_cast<int>(fn->instructions.size())) return kNoInstruction;
        return fn->instructions[static_cast<std::size_t>(position)];
    }

    float operand(const ScriptInstruction& in, int k) const {
        const std::int32_t ref = in.varRefs[k];
        if (ref >= 0 && ref < kScriptVariableCapacity) return s_.variables[ref];
        return in.values[k];
    }
    float literal(const ScriptInstruction& in, int k) const { return in.values[k]; }
    int intLiteral(const ScriptInstruction& in, int k) const { return truncateToInt(in.values[k]); }
    int intOperand(const ScriptInstruction& in, int k) const { return truncateToInt(operand(in, k)); }

    // Continue at instruction `target` of `function`; false (and nothing changes) when there is none.
    bool canJump(int function, int target) const {
        const ScriptFunction* fn = s_.function(function);
        return fn && target >= 0 && target <= fn->instructionCount;
    }
    void jumpTo(int function, int target) {
        rt_.currentFunction = function;
        rt_.position = target - 1;  // the step's increment lands on the target
    }

    void execute(const ScriptInstruction& in) {
        switch (in.opcode) {
            case OpSetVariable: {
                const int v = intLiteral(in, 0);
                if (v >= 0 && v < kScriptVariableCapacity) s_.variables[v] = literal(in, 2);
                break;
            }
            case OpArithmetic: arithmetic(in); break;
            case OpConditional: {
                const int left = intOperand(in, 1), right = intOperand(in, 3);
                bool yes = true;
                switch (intLiteral(in, 2)) {
                    case 0: yes = left == right; break;
                    case 1: yes = left > right; break;
                    case 2: yes = left < right; break;
                    default: break;
                }
                const int target = intLiteral(in, 4);
                if (!yes && canJump(rt_.currentFunction, target)) jumpTo(rt_.currentFunction, target);
                break;
            }
            case OpPrint:
                // The text is data: it never reaches the queue as a format.
                PrintText(engine_, intLiteral(in, 0), intLiteral(in, 1), "%s", in.text.c_str());
                break;
            case OpPicture: {
                const int slot = intLiteral(in, 0);
                if (slot >= 0 && slot < kPictureSlotCount && s_.loaders.loadPicture)
                    s_.loaders.loadPicture(engine_, slot, in.text.str());
                break;
            }
            case OpRequest:
                if (s_.requestCount < kScriptRequestCapacity)
                    s_.requests[s_.requestCount++] = {intLiteral(in, 1), intOperand(in, 2), intLiteral(in, 3)};
                break;
            case OpLoadModel: {
                const int slot = intLiteral(in, 1);
                if (Model3_Init(engine_, slot) && s_.loaders.loadModel) s_.loaders.loadModel(engine_, slot, in.text.str());
                break;
            }
            case OpPlaceObject: {
                const int object = intLiteral(in, 1);
                if (object >= 0 && object < kObjectSlotCount) ObjectInit(engine_, object);
                break;
            }
            case OpPosition:
                setObjectPosition(engine_, intLiteral(in, 1), operand(in, 2), operand(in, 3), operand(in, 4));
                break;
            case OpRotation:
                setObjectRotation(engine_, intLiteral(in, 1), operand(in, 2), operand(in, 3), operand(in, 4));
                break;
            case OpScale:
                setObjectScale(engine_, intLiteral(in, 1), operand(in, 2), operand(in, 3), operand(in, 4));
                break;
            case OpLighting: setModelLighting(engine_, intLiteral(in, 1), operand(in, 2) != 0 ? 1 : 0); break;
            case OpMotion: selectMotion(engine_, intLiteral(in, 1), intOperand(in, 2)); break;
            case OpDrawMode: setDrawMode(engine_, intLiteral(in, 1), intOperand(in, 2)); break;
            case OpEye: engine_.setEye(operand(in, 1), operand(in, 2), operand(in, 3)); break;
            case OpTarget: engine_.setTarget(operand(in, 1), operand(in, 2), operand(in, 3)); break;
            case OpLight: engine_.setLightPosition(operand(in, 1), operand(in, 2), operand(in, 3)); break;
            case OpKeyTest: {
                const int key = intLiteral(in, 1);
                if (key < 0 || key >= kKeyCount) break;
                const int target = intLiteral(in, 2);
                if (!engine_.state().keyDown[key] && canJump(rt_.currentFunction, target))
                    jumpTo(rt_.currentFunction, target);
                break;
            }
            case OpFolder:
                if (s_.loaders.changeFolder) s_.loaders.changeFolder(engine_, in.text.str());
                break;
            case OpCallOrJump: callOrJump(in); break;
            case OpYield: rt_.running = false; break;
            default: break;  // 0, 1, 2 and unknown opcodes do nothing
        }
    }

    void arithmetic(const ScriptInstruction& in) {
        const std::int32_t dest = in.varRefs[0];
        if (dest < 0 || dest >= kScriptVariableCapacity) return;
        const float a = operand(in, 2), b = operand(in, 4);
        float& out = s_.variables[dest];
        switch (intLiteral(in, 3)) {
            case 1: out = a + b; break;
            case 2: out = a - b; break;
            case 3: out = a * b; break;
            case 4: out = a / b; break;  // real division: infinity or NaN by zero
            case 5: {
                const std::int64_t l = truncateToInt(a), r = truncateToInt(b);
                if (r != 0) out = static_cast<float>(l % r);
                break;
            }
            default: break;
        }
    }

    void callOrJump(const ScriptInstruction& in) {
        const int function = intLiteral(in, 0), target = intLiteral(in, 1);
        const bool call = literal(in, 2) == 1.0f;
        if (call && rt_.callDepth >= kScriptCallDepthCapacity) {
            end();
            return;
        }
        if (!canJump(function, target)) return;
        if (call) {
            rt_.callFunctions[rt_.callDepth] = rt_.currentFunction;
            rt_.callPositions[rt_.callDepth] = rt_.position;
            ++rt_.callDepth;
        }
        jumpTo(function, target);
    }

    EngineContext& engine_;
    ScriptStore& s_;
    ScriptRuntime& rt_;
};

}  // namespace

void resetRuntime(EngineContext& engine) {
    ScriptStore* store = scriptStoreOf(engine.state());
    if (!store) return;
    ScriptRuntime& rt = store->runtime;
    rt.currentFunction = 0;
    rt.position = 0;
    rt.callDepth = 0;
    rt.callFunctions.fill(0);
    rt.callPositions.fill(0);
    store->variables.fill(0.0f);
    store->variableTexts.fill(Text256{});
    if (store->debugger) store->debugger->stopped = false;  // a cut-short step does not outlive its program
}

void runStep(EngineContext& engine) {
    ScriptStore* store = scriptStoreOf(engine.state());
    if (!store || store->runtime.ended) return;
    ScriptDebugger* d = store->debugger.get();
    if (d && (d->stopped || d->asksAnything())) Interpreter(engine, *store).runStepWithDebugger(*d);
    else Interpreter(engine, *store).runStep();
}

}  // namespace qv
