// The entry of the media module: the table of what it offers.
#include "tools/media/media_module.h"

namespace {
std::unique_ptr<qv::VideoFile> openVideo(const std::string& path, int outputRate, std::string* why) {
    return qv::VideoFile::open(path, outputRate, why);
}
const qv::tools::ModuleTable kTable = {
    qv::tools::kModuleVersion, openVideo, qv::writeTestVideo, qv::findGeneralMidiSoundFont, qv::createFluidSynth,
    qv::convertToStereoFloat,
};
}  // namespace

extern "C" __attribute__((visibility("default"))) const qv::tools::ModuleTable* quorvaneMediaModule() { return &kTable; }
