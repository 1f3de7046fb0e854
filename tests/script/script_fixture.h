#pragma once
// An engine with recording sinks and a script store whose loaders record what the program asks for.
// Programs are written in the assembler's text form.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "script/script_program.h"
#include "script/script_store.h"
#include "script/zks_file.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/temp_folder.h"
#include "tools/writers/zks_assembler.h"
#include "tools/writers/zks_writer.h"
#include "world/engine_state.h"

namespace qv::test {

inline std::string assemble(const std::string& source) {
    ZksFile file;
    const Result assembled = tools::assembleZks(source, file);
    EXPECT_TRUE(assembled) << assembled.message << "\n" << source;
    return tools::writeZks(file);
}

// No device: the programs' loaders are recorded, not run.
struct ScriptEngine : TestServices {
    Engine engine{platform({.device = false})};
    std::vector<std::pair<int, std::string>> pictures, models;
    std::vector<std::string> folders;

    ScriptEngine() : TestServices(1000.0 / 60.0) {
        ScriptStore& s = createStore(engine);
        s.loaders.loadPicture = [this](EngineContext&, int slot, const std::string& name) {
            pictures.emplace_back(slot, name);
            return true;
        };
        s.loaders.loadModel = [this](EngineContext&, int slot, const std::string& name) {
            models.emplace_back(slot, name);
            return true;
        };
        s.loaders.changeFolder = [this](EngineContext&, const std::string& folder) { folders.push_back(folder); };
    }

    // Writes the bytes as a program file and runs the start-up path's reader over it.
    bool loadBytes(const std::string& bytes, const std::string& name = "Program.ZKS") {
        const auto dir = makeTempFolder("script-" + std::to_string(++files()));
        writeFile(dir / name, bytes);
        return readScriptFile(engine, (dir / name).string()).ok();
    }
    bool load(const std::string& source) { return loadBytes(assemble(source)); }

    void step(int n = 1) {
        for (int i = 0; i < n; ++i) {
            // Empties the text queue before each step, so a test sees only the last step's lines.
            engine.state().textQueue.count = 0;
            runStep(engine);
        }
    }

    ScriptStore& store() { return *scriptStoreOf(engine.state()); }
    ScriptRuntime& runtime() { return store().runtime; }
    float var(int i) { return store().variables[i]; }

private:
    // One counter for the whole process gives every load a folder of its own.
    static int& files() {
        static int n = 0;
        return n;
    }
};

}  // namespace qv::test
