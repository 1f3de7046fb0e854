#pragma once
// What the tools hand their engines: the media and codec modules opened on first use, and the
// launcher. The texture names come with the device, from render and export's sessions.
#include "base/services.h"
#include "platform/process/launcher.h"
#include "tools/media/codecs_on_demand.h"
#include "tools/media/compression_on_demand.h"
#include "tools/media/media_on_demand.h"

namespace qv::tools {

struct SmallToolServices {
    MediaOnDemand media;
    CodecModuleOnDemand codecModule;
    CompressionOnDemand compression{codecModule};
    const ModuleImageCodecs imageCodecs{codecModule};
    ProcessLauncher launcher;

    void attachTo(Platform& platform) {
        platform.video = &media;
        platform.midi = &media;
        platform.samples = &media;
        platform.compression = &compression;
        platform.launcher = &launcher;
    }
};

}  // namespace qv::tools
