// Reading Program.ZKS into the script store.
#include <algorithm>

#include "world/context.h"
#include "base/fs/path_resolver.h"
#include "base/text/sjis.h"
#include "script/script_program.h"
#include "script/script_reader.h"
#include "script/zks_file.h"

namespace qv {

namespace {

// The length only chooses between empty and text; it does not cut the view.
std::string_view textOf(const ZksText& t) { return t.length > 0 ? std::string_view(t.bytes) : std::string_view(); }

}  // namespace

void loadProgramIntoStore(const ZksFile& file, ScriptStore& store) {
    if (file.cut == ZksCut::Header) return;
    store.variableCount = file.variableCount;
    // The store's arrays are indexed without a check, so the file may hold at most 100 variables.
    for (std::size_t i = 0; i < file.variables.size(); ++i) {
        const ZksVariable& v = file.variables[i];
        store.variableNames[i] = textOf(v.name);
        store.variableTypes[i] = v.type;
        store.variables[i] = v.value;
        store.variableTexts[i] = textOf(v.text);
    }
    if (file.cut == ZksCut::Variables || file.cut == ZksCut::FunctionCount) return;
    store.functionCount = file.functionCount;
    // Entry 0 exists even when the file holds no functions. New entries start null and are made in
    // the loop, so with three records the reset's main function is reused and two are added.
    store.functions.resize(std::max<std::size_t>(1, file.functions.size()));
    for (std::size_t f = 0; f < file.functions.size(); ++f) {
        const ZksFunction& src = file.functions[f];
        if (!store.functions[f]) store.functions[f] = std::make_unique<ScriptFunction>();
        ScriptFunction& fn = *store.functions[f];
        if (src.nameRead) fn.name = textOf(src.name);
        // Counts the records actually copied, so the interpreter's end-of-function test agrees
        // with the vector.
        fn.instructionCount = static_cast<std::int32_t>(src.instructions.size());
        fn.instructions.resize(src.instructions.size());
        for (std::size_t i = 0; i < src.instructions.size(); ++i) {
            const ZksInstruction& in = src.instructions[i];
            ScriptInstruction& out = fn.instructions[i];
            out.opcode = in.opcode;
            out.values = in.values;
            out.text = textOf(in.text);
            out.extra = in.extra;
            out.varRefs = in.varRefs;
        }
    }
}

Result readScriptFile(EngineContext& engine, const std::string& path) {
    ScriptStore& store = createStore(engine);
    store.runtime.ended = true;
    resetStore(engine);

    Result read = Result::failure(FailureKind::NotFound, "the file cannot be opened");
    std::string bytes;
    if (readContentFile(path, bytes, input_limits::kScript)) {
        ZksFile file;
        read = parseZks(bytes, file);
        if (!read) {
            // Nothing of a refused file runs: the store stays as reset, with its empty main function.
            const std::string name = isValidUtf8(path) ? path : sjisToUtf8(path);
            engine.showMessage(refusalMessage(read, name));
        } else {
            loadProgramIntoStore(file, store);
        }
    }
    engine.resetClock();
    // Cleared after a failed read too: the empty main function has position 0 and count 0, so the
    // first runStep ends the program. resetStore set the flag and resetRuntime leaves it alone.
    store.runtime.ended = false;
    // Runs after the load, so the values and texts copied from the file are zeroed and emptied;
    // names and types stay.
    resetRuntime(engine);
    return read;
}

}  // namespace qv
