// The small tool's video, MIDI and sample-conversion entry points: each opens the media module beside
// the executable the first time it is needed and goes on through its table. The module is found by the
// executable's own path, never by a search path or the environment.
#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <cstdio>

#include "tools/media/media_module.h"

namespace qv {

namespace {

struct Loaded {
    const media::ModuleTable* table = nullptr;
    std::string why;
};

const Loaded& module() {
    static const Loaded loaded = [] {
        Loaded l;
        char self[PATH_MAX];
        const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
        if (n <= 0) {
            l.why = "the media module cannot be found: the tool's own path is unknown";
            return l;
        }
        std::string path(self, static_cast<std::size_t>(n));
        path = path.substr(0, path.rfind('/') + 1) + media::kModuleFileName;
        void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);  // kept open for the run
        if (!handle) {
            const char* error = ::dlerror();
            l.why = "the media module cannot be loaded: " + std::string(error ? error : path);
            return l;
        }
        using Entry = const media::ModuleTable* (*)();
        auto entry = reinterpret_cast<Entry>(::dlsym(handle, media::kEntryName));
        const media::ModuleTable* table = entry ? entry() : nullptr;
        if (!table || table->version != media::kModuleVersion) {
            l.why = path + " is not this tool's media module";
            return l;
        }
        l.table = table;
        return l;
    }();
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
