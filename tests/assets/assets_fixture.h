#pragma once
// A fresh engine on a RecordingDevice with a recording message sink, working in a temp folder.
#include <filesystem>
#include <memory>
#include <string>

#include "core/engine.h"
#include "base/clock/clock.h"
#include "base/gfx/recording_device.h"
#include "base/messages.h"
#include "tests/support/temp_folder.h"
#include "world/engine_state.h"

namespace qv::test {

struct AssetsFixture {
    explicit AssetsFixture(const std::string& name, bool withDevice = true)
        : folder(makeTempFolder(name)), engine(Platform{withDevice ? &device : nullptr, nullptr, &clock, &messages, nullptr}) {
        std::filesystem::current_path(folder);
        engine.state().dataFolder = folder.string();
    }
    void write(const std::string& name, const std::string& bytes) { writeFile(folder / name, bytes); }

    WorkingFolderGuard guard;
    std::filesystem::path folder;
    gfx::RecordingDevice device;
    FixedClock clock{16};
    RecordingMessageSink messages;
    Engine engine;
};

}  // namespace qv::test
