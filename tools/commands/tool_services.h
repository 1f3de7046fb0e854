#pragma once
// What the tool's main hands its commands for the engines they build: the services that differ
// between the small tool and the full one (the small tool opens its modules only when first used).
#include "base/services.h"

namespace qv::tools {

class MediaOnDemand;
class RenderOnDemand;

struct ToolServices {
    const gfx::ImageCodecs* imageCodecs = nullptr;  // null: only the engine's own image readers
    // The video files, MIDI synthesiser, sample converter, inflater, texture names, launcher and shader translator, in the
    // bundle's fields of theirs (the rest stays null); a null one: the program has none.
    Platform backends;
    // The GL device, font and inspector of render and export (null: the session opens the render module
    // itself) and export's encoders (null: the command opens the media module itself).
    RenderOnDemand* render = nullptr;
    MediaOnDemand* encoders = nullptr;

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
