#include "script/script_store.h"

#include "assets/model_loader.h"
#include "assets/slot_operations.h"
#include "assets/texture_cache.h"
#include "core/engine.h"
#include "core/file_ops.h"
#include "core/sjis_literals.h"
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
    loaders.loadPicture = [](Engine& engine, int slot, const std::string& name) {
        if (slot < 0 || slot >= kPictureSlotCount) return false;
        return loadIntoCache(engine, engine.state().pictureSlots[slot], name) >= 0;
    };
    loaders.loadModel = [](Engine& engine, int slot, const std::string& name) {
        return loadModelByExtension(engine, slot, name);
    };
    loaders.changeFolder = [](Engine&, const std::string& folder) { changeFolder(folder); };
    return loaders;
}

}  // namespace

ScriptStore& createStore(Engine& engine) {
    auto& st = engine.state();
    if (!st.script) {
        st.script = std::make_shared<ScriptStore>();
        st.script->functions.push_back(newMainFunction());
        st.script->functionCount = 1;
        st.script->loaders = engineLoaders();
    }
    return *st.script;
}

void resetStore(Engine& engine) {
    ScriptStore* store = engine.state().script.get();
    if (!store) return;
    // Only the main function survives; the table grows again with the next file.
    store->functions.clear();
    store->functions.push_back(newMainFunction());
    store->functionCount = 1;
    store->variableCount = 0;
    store->variableNames.fill(Text256{});
    store->variableTypes.fill(0);
    resetRuntime(engine);
    store->runtime.ended = true;
    releaseAllModels(engine);
}

}  // namespace qv
