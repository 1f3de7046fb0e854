// The small tool's video, MIDI and sample-conversion entry points: each opens the media module beside
// the executable the first time it is needed and goes on through its table. The module is found by the
// executable's own path, never by a search path or the environment.
#include "tools/media/media_module.h"
#include "tools/media/module_beside_tool.h"

namespace qv {

namespace {

const tools::TypedModule<tools::ModuleTable>& module() {
    static const auto loaded = tools::openTypedModuleBesideTool<tools::ModuleTable>(
        tools::kModuleFileName, tools::kEntryName, tools::kModuleVersion);
    return loaded;
}

}  // namespace

std::unique_ptr<VideoFile> VideoFile::open(const std::string& path, int outputRate, std::string* why) {
    if (const auto* t = module().table) return t->openVideo(path, outputRate, why);
    if (why) *why = module().why;
    return nullptr;
}

bool writeTestVideo(const std::string& path, int width, int height, int frames, std::string* why) {
    if (const auto* t = module().table) return t->writeTestVideo(path, width, height, frames, why);
    if (why) *why = module().why;
    return false;
}

std::string findGeneralMidiSoundFont() {
    if (const auto* t = module().table) return t->findGeneralMidiSoundFont();
    return {};
}

std::unique_ptr<MidiSynth> createFluidSynth(int sampleRate, const std::string& soundFont, std::string* why) {
    if (const auto* t = module().table) return t->createFluidSynth(sampleRate, soundFont, why);
    if (why) *why = module().why;
    return nullptr;
}

Result convertToStereoFloat(const PcmLayout& in, const void* samples, std::size_t bytes, int outputRate,
                            std::vector<float>& out) {
    if (const auto* t = module().table) return t->convertToStereoFloat(in, samples, bytes, outputRate, out);
    return Result::failure(FailureKind::Unsupported, module().why);
}

}  // namespace qv
