#pragma once
// What the runtime hands its engine besides the window, device and clock. Video files and the MIDI
// synthesiser come from the media module, opened the first time content plays one, so a start that
// plays neither never loads FFmpeg or FluidSynth (they bring some hundred libraries with them); the
// HLSL compiler of effect files in the Direct3D 9 syntax from the shader module, opened by the first
// such file.
#include "base/services.h"
#include "platform/audio/sample_converter.h"
#include "platform/compress/zlib_compression.h"
#include "platform/gfx/gl_device.h"
#include "platform/process/launcher.h"
#include "tools/media/media_on_demand.h"
#include "tools/media/shaders_on_demand.h"

namespace qv {

struct RuntimeServices {
    tools::MediaOnDemand media;
    tools::ShadersOnDemand shaders;
    SdlSampleConverter samples;  // SDL is loaded for the window and the sound anyway
    ZlibCompression compression;
    gfx::GlTextureNames textureNames;
    ProcessLauncher launcher;

    void attachTo(Platform& platform) {
        platform.video = &media;
        platform.midi = &media;
        platform.samples = &samples;
        platform.compression = &compression;
        platform.textureNames = &textureNames;
        platform.launcher = &launcher;
        platform.shaders = &shaders;
    }
};

}  // namespace qv
