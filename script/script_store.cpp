/*
 * Creates, finds and empties the single script store kept in the engine state. createStore builds
 * it with an empty main function and the engine's loaders, and later calls return the same object.
 * resetStore strips the program but keeps the store itself, its loaders and its debugger, so
 * references to the store stay valid from one program to the next.
 */
#include "script/script_store.h"

#include "assets/model_loader.h"
#include "assets/slot_operations.h"
#include "assets/texture_cache.h"
#include "world/content_names.h"
#include "world/context.h"
#include "world/engine_state.h"
#include "world/file_ops.h"
#include "world/sjis_literals.h"
#include "script/script_program.h"

namespace qv {

namespace {

std::unique_ptr<ScriptFunction> newMainFunction() {
    auto main = std::make_unique<ScriptFunction>();
    main->name = sjis::kMainFunctionName;
    return main;
}

ScriptLoaders engineLoaders() {
    ScriptLoaders loaders;
    loaders.loadPicture = [](EngineContext& engine, int slot, const std::string& name) {
        // The index goes straight into pictureSlots, so a slot outside the table has to be turned
        // away first.
        if (slot < 0 || slot >= kPictureSlotCount) return false;
        return loadIntoCache(engine, engine.state().pictureSlots[slot], name) >= 0;
    };
    loaders.loadModel = [](EngineContext& engine, int slot, const std::string& name) {
        return loadModelByExtension(engine, slot, name);
    };
    // A folder outside the content's folders is refused (the lookup says so), and the folder stays.
    loaders.changeFolder = [](EngineContext& engine, const std::string& folder) {
        if (const std::string found = findContent(engine, folder); !found.empty()) changeFolder(found);
    };
    return loaders;
}

}  // namespace

// The cast is unchecked: state.script must be null or hold a ScriptStore.
ScriptStore* scriptStoreOf(EngineState& state) { return static_cast<ScriptStore*>(state.script.get()); }
const ScriptStore* scriptStoreOf(const EngineState& state) {
    return static_cast<const ScriptStore*>(state.script.get());
}

ScriptStore& createStore(EngineContext& engine) {
    auto& st = engine.state();
    if (!st.script) {
        auto store = std::make_unique<ScriptStore>();
        store->functions.push_back(newMainFunction());
        store->functionCount = 1;
        store->loaders = engineLoaders();
        st.script = std::move(store);
    }
    return *scriptStoreOf(st);
}

void resetStore(EngineContext& engine) {
    ScriptStore* store = scriptStoreOf(engine.state());
    if (!store) return;
    // Only the main function survives; the table grows again with the next file.
    store->functions.clear();
    store->functions.push_back(newMainFunction());
    store->functionCount = 1;
    store->variableCount = 0;
    store->variableNames.fill(Text256{});
    store->variableTypes.fill(0);
    resetRuntime(engine);
    // resetRuntime zeroes positions, variables and texts but not this flag; while it is true
    // runStep returns at once, until readScriptFile clears it.
    store->runtime.ended = true;
    releaseAllModels(engine);
}

}  // namespace qv
