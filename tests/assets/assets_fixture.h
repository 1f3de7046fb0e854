#pragma once
// A fresh engine on a RecordingDevice with a recording message sink and the image codecs, working in a
// temp folder.
#include <filesystem>
#include <memory>
#include <string>

#include "tests/support/engine_fixture.h"
#include "tests/support/temp_folder.h"
#include "world/engine_state.h"

namespace qv::test {

struct AssetsFixture : TestServices {
    explicit AssetsFixture(const std::string& name, bool withDevice = true)
        : folder(makeTempFolder(name)), engine(platform({.device = withDevice, .notices = false})) {
        std::filesystem::current_path(folder);
        engine.state().dataFolder = folder.string();
    }
    void write(const std::string& name, const std::string& bytes) { writeFile(folder / name, bytes); }

    WorkingFolderGuard guard;
    std::filesystem::path folder;
    Engine engine;
};

}  // namespace qv::test
