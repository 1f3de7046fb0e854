#pragma once
// The decoders, converters and the launcher over this machine's libraries, as one program owns them
// and hands them to its engines.
#include "base/services.h"
#include "platform/audio/fluid_synths.h"
#include "platform/audio/sample_converter.h"
#include "platform/compress/zlib_compression.h"
#include "platform/gfx/gl_device.h"
#include "platform/gfx/glslang_translator.h"
#include "platform/media/ffmpeg_video_files.h"
#include "platform/process/launcher.h"

namespace qv {

struct SystemServices {
    FfmpegVideoFiles video;
    FluidSynths midi;
    SdlSampleConverter samples;
    ZlibCompression compression;
    gfx::GlTextureNames textureNames;
    ProcessLauncher launcher;
    gfx::GlslangTranslator shaders;

    void attachTo(Platform& platform) {
        platform.video = &video;
        platform.midi = &midi;
        platform.samples = &samples;
        platform.compression = &compression;
        platform.textureNames = &textureNames;
        platform.launcher = &launcher;
        platform.shaders = &shaders;
    }
    // `platform` with these services attached.
    Platform attachedTo(Platform platform) {
        attachTo(platform);
        return platform;
    }
};

}  // namespace qv
