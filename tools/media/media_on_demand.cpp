// The module is found by the executable's own path, never by a search path or the environment.
#include "tools/media/media_on_demand.h"

namespace qv::tools {

// The answer is kept whether or not the opening worked: a failure leaves module_ set with a null
// table and its reason, so later calls neither try again nor print the message again. The
// reference points into module_ and holds as long as this object does.
const TypedModule<ModuleTable>& MediaOnDemand::module() {
    if (!module_) module_ = openTypedModuleBesideTool<ModuleTable>(kModuleFileName, kEntryName, kModuleVersion);
    return *module_;
}

Result MediaOnDemand::open(const std::string& path, int outputRate, std::unique_ptr<VideoFile>& out) {
    // Cleared before the module is asked, so out is null when the module cannot be opened, and a
    // video the caller still held there is destroyed first.
    out.reset();
    if (const auto* t = module().table) return t->openVideo(path, outputRate, out);
    // This second module() call only reads the stored answer, where why is filled whenever table
    // is null.
    return Result::failure(FailureKind::Unsupported, module().why);
}

Result MediaOnDemand::describe(const std::string& path, MediaInfo& out) {
    out = MediaInfo{};
    if (const auto* t = module().table) return t->describeMedia(path, out);
    return Result::failure(FailureKind::Unsupported, module().why);
}

std::string MediaOnDemand::findGeneralMidiSoundFont() {
    // The result is empty when the module cannot be opened; the reason has then gone to stderr
    // alone.
    if (const auto* t = module().table) return t->findGeneralMidiSoundFont();
    return {};
}

Result MediaOnDemand::create(int sampleRate, const std::string& soundFont, std::unique_ptr<MidiSynth>& out) {
    out.reset();
    if (const auto* t = module().table) return t->createMidiSynth(sampleRate, soundFont, out);
    return Result::failure(FailureKind::Unsupported, module().why);
}

Result MediaOnDemand::toStereoFloat(const PcmLayout& in, const void* samples, std::size_t bytes, int outputRate,
                                    std::vector<float>& out) {
    // When the module cannot be opened out is left untouched, so the Result has to be looked at
    // before the samples.
    if (const auto* t = module().table) return t->convertToStereoFloat(in, samples, bytes, outputRate, out);
    return Result::failure(FailureKind::Unsupported, module().why);
}

const char* MediaOnDemand::containerMuxerName(MediaContainer container) {
    if (const auto* t = module().table) return t->containerMuxerName(container);
    // A printable text rather than null, so it can go straight into a message.
    return "?";
}

Result MediaOnDemand::chooseEncoders(MediaContainer container, bool pictures, bool sound,
                                     const std::vector<std::string>& hidden, EncoderChoice& choice) {
    // Defaults first, so that a choice from an earlier call does not outlive a failed opening.
    choice = EncoderChoice{};
    if (const auto* t = module().table) return t->chooseEncoders(container, pictures, sound, hidden, choice);
    return Result::failure(FailureKind::Unsupported, module().why);
}

Result MediaOnDemand::openEncoder(const MediaOutputSettings& settings, std::unique_ptr<MediaEncoder>& out) {
    out.reset();
    if (const auto* t = module().table) return t->openEncoder(settings, out);
    return Result::failure(FailureKind::Unsupported, module().why);
}

Result MediaOnDemand::openPictureEncoder(int width, int height, std::unique_ptr<PngPictureEncoder>& out) {
    out.reset();
    if (const auto* t = module().table) return t->openPictureEncoder(width, height, out);
    return Result::failure(FailureKind::Unsupported, module().why);
}

bool MediaOnDemand::isKnownEncoderName(const std::string& name) {
    const auto* t = module().table;
    return t && t->isKnownEncoderName(name);
}

}  // namespace qv::tools
