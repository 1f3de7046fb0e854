#pragma once
// The media module: video files (FFmpeg), the MIDI synthesiser (FluidSynth) and the sample converter
// (SDL's audio streams), built as a shared object beside the tools. The small quorvane-tool opens it
// the first time one of them is asked for, so its other commands never load those libraries.
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "base/audio/midi_synth.h"
#include "base/audio/sample_converter.h"
#include "base/media/video_file.h"

namespace qv::tools {

constexpr const char* kModuleFileName = "quorvane-media.so";
constexpr const char* kEntryName = "quorvaneMediaModule";
constexpr int kModuleVersion = 3;  // changes whenever the table below does

struct ModuleTable {
    int version;
    Result (*openVideo)(const std::string& path, int outputRate, std::unique_ptr<VideoFile>& out);
    std::string (*findGeneralMidiSoundFont)();
    Result (*createMidiSynth)(int sampleRate, const std::string& soundFont, std::unique_ptr<MidiSynth>& out);
    Result (*convertToStereoFloat)(const PcmLayout& in, const void* samples, std::size_t bytes, int outputRate,
                                   std::vector<float>& out);
    Result (*describeMedia)(const std::string& path, MediaInfo& out);
};

}  // namespace qv::tools
