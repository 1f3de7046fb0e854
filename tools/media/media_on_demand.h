#pragma once
// The programs' video files, MIDI synthesiser, sample converter and export's encoders: the media module
// beside the executable, opened the first time one of them is asked for and kept open for the run.
#include <optional>

#include "tools/media/media_module.h"
#include "tools/media/module_beside_tool.h"

namespace qv::tools {

class MediaOnDemand final : public VideoFiles, public MidiSynths, public SampleConverter {
public:
    Result open(const std::string& path, int outputRate, std::unique_ptr<VideoFile>& out) override;
    Result describe(const std::string& path, MediaInfo& out) override;
    std::string findGeneralMidiSoundFont() override;
    Result create(int sampleRate, const std::string& soundFont, std::unique_ptr<MidiSynth>& out) override;
    Result toStereoFloat(const PcmLayout& in, const void* samples, std::size_t bytes, int outputRate,
                         std::vector<float>& out) override;

    // Export's encoders, as platform/media/video_encoder.h has them; Unsupported when the module cannot
    // be opened.
    const char* containerMuxerName(MediaContainer container);
    Result chooseEncoders(MediaContainer container, bool pictures, bool sound, const std::vector<std::string>& hidden,
                          EncoderChoice& choice);
    Result openEncoder(const MediaOutputSettings& settings, std::unique_ptr<MediaEncoder>& out);
    Result openPictureEncoder(int width, int height, std::unique_ptr<PngPictureEncoder>& out);
    // False as well when the module cannot be opened.
    bool isKnownEncoderName(const std::string& name);

private:
    const TypedModule<ModuleTable>& module();
    std::optional<TypedModule<ModuleTable>> module_;
};

}  // namespace qv::tools
