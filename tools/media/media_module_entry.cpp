// The entry of the media module: the table of what it offers, each entry the platform's own service.
#include "platform/audio/fluid_synths.h"
#include "platform/audio/sample_converter.h"
#include "platform/media/ffmpeg_video_files.h"
#include "platform/media/video_encoder.h"
#include "tools/media/media_module.h"

namespace {

qv::Result openVideo(const std::string& path, int outputRate, std::unique_ptr<qv::VideoFile>& out) {
    return qv::FfmpegVideoFiles().open(path, outputRate, out);
}
std::string findGeneralMidiSoundFont() { return qv::FluidSynths().findGeneralMidiSoundFont(); }
qv::Result createMidiSynth(int sampleRate, const std::string& soundFont, std::unique_ptr<qv::MidiSynth>& out) {
    return qv::FluidSynths().create(sampleRate, soundFont, out);
}
qv::Result convertToStereoFloat(const qv::PcmLayout& in, const void* samples, std::size_t bytes, int outputRate,
                                std::vector<float>& out) {
    return qv::SdlSampleConverter().toStereoFloat(in, samples, bytes, outputRate, out);
}

qv::Result describeMedia(const std::string& path, qv::MediaInfo& out) { return qv::FfmpegVideoFiles().describe(path, out); }

const qv::tools::ModuleTable kTable = {
    qv::tools::kModuleVersion, openVideo, findGeneralMidiSoundFont, createMidiSynth, convertToStereoFloat, describeMedia,
    qv::containerMuxerName, qv::chooseEncoders, qv::MediaEncoder::open, qv::PngPictureEncoder::open,
    qv::isKnownEncoderName,
};

}  // namespace

extern "C" __attribute__((visibility("default"))) const qv::tools::ModuleTable* quorvaneMediaModule() { return &kTable; }
