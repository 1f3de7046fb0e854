#pragma once
// The media module: video files and export's encoders (FFmpeg), the MIDI synthesiser (FluidSynth) and
// the sample converter (SDL's audio streams), built as a shared object beside the tools. The programs
// open it the first time one of them is asked for, so their other work never loads those libraries.
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "base/audio/midi_synth.h"
#include "base/audio/sample_converter.h"
#include "base/media/video_file.h"
#include "platform/media/video_encoder.h"

namespace qv::tools {

constexpr const char* kModuleFileName = "quorvane-media.so";
constexpr const char* kEntryName = "quorvaneMediaModule";
constexpr int kModuleVersion = 5;  // changes whenever the table below does

struct ModuleTable {
    int version;
    Result (*openVideo)(const std::string& path, int outputRate, std::unique_ptr<VideoFile>& out);
    std::string (*findGeneralMidiSoundFont)();
    Result (*createMidiSynth)(int sampleRate, const std::string& soundFont, std::unique_ptr<MidiSynth>& out);
    Result (*convertToStereoFloat)(const PcmLayout& in, const void* samples, std::size_t bytes, int outputRate,
                                   std::vector<float>& out);
    Result (*describeMedia)(const std::string& path, MediaInfo& out);
    const char* (*containerMuxerName)(MediaContainer container);
    Result (*chooseEncoders)(MediaContainer container, bool pictures, bool sound, const std::vector<std::string>& hidden,
                             EncoderChoice& choice);
    Result (*openEncoder)(const MediaOutputSettings& settings, std::unique_ptr<MediaEncoder>& out);
    Result (*openPictureEncoder)(int width, int height, std::unique_ptr<PngPictureEncoder>& out);
    bool (*isKnownEncoderName)(const std::string& name);
};

}  // namespace qv::tools
