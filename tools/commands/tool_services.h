#pragma once
// What the tool's main hands its commands for the engines they build: the services that differ
// between the small tool and the full one (the small tool opens its modules only when first used).
#include <functional>
#include <memory>

#include "base/gfx/device.h"
#include "base/services.h"

namespace qv::tools {

struct ToolServices {
    // A small headless device for a command that compiles without drawing (an effect file's programs,
    // as the runtime builds them); empty in a tool that has no GL.
    std::function<Result(std::unique_ptr<gfx::Device>&)> compilingDevice;
    const gfx::ImageCodecs* imageCodecs = nullptr;  // null: only the engine's own image readers
    // The video files, MIDI synthesiser, sample converter, inflater, texture names, launcher and shader translator, in the
    // bundle's fields of theirs (the rest stays null); a null one: the program has none.
    Platform backends;

    void attachTo(Platform& platform) const {
        platform.imageCodecs = imageCodecs;
        platform.video = backends.video;
        platform.midi = backends.midi;
        platform.samples = backends.samples;
        platform.compression = backends.compression;
        platform.textureNames = backends.textureNames;
        platform.launcher = backends.launcher;
        platform.shaders = backends.shaders;
    }
};

}  // namespace qv::tools
