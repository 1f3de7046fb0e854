// Reader of effect files in the Direct3D 9 syntax: any bytes are refused with a reason naming the file,
// or read into a description within the reader's limits whose samplers name its textures, and whose
// code for the compiler keeps every line of the file. Includes are answered from the input itself.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "base/gfx/hlsl_effect_file.h"

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace qv::gfx;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    // An include of "self.fxh" reads the first hundred bytes again; any other name is missing.
    const HlslIncludeReader includes = [&](std::string_view name, std::string& text) -> qv::Result {
        if (name != "self.fxh") return qv::Result::failure(qv::FailureKind::NotFound, std::string(name));
        text = std::string(bytes.substr(0, 100));
        return qv::Result::success();
    };
    HlslEffectFile file;
    const qv::Result read = readHlslEffectFile(bytes, "fuzz.fx", includes, file);
    if (!read) {
        check(read.kind == qv::FailureKind::BadFormat || read.kind == qv::FailureKind::Unsupported ||
              read.kind == qv::FailureKind::TooLarge);
        check(read.message.rfind("fuzz.fx", 0) == 0 || read.message.rfind("self.fxh", 0) == 0);
        check(file.techniques.empty() && file.parameters.empty() && file.samplers.empty() && file.code.empty());
        return 0;
    }
    check(!file.techniques.empty() && file.techniques.size() <= kMaxEffectTechniques);
    check(file.parameters.size() <= kMaxEffectParameters && file.samplers.size() <= kMaxHlslSamplers);
    std::uint32_t textures = 0;
    for (const HlslParameter& p : file.parameters) {
        check(!p.name.empty() && p.name.size() <= kMaxEffectNameLength && p.elements <= kMaxEffectArrayBound);
        check(p.initial.empty() || p.initial.size() == 1 || p.initial.size() == 4 || p.initial.size() == 16);
        textures += p.type == ParameterType::Texture;
    }
    check(textures <= kMaxEffectTextures);
    for (const HlslSampler& s : file.samplers)
        check(s.texture.empty() || std::any_of(file.parameters.begin(), file.parameters.end(), [&](const HlslParameter& p) {
                  return p.name == s.texture && p.type == ParameterType::Texture;
              }));
    for (const HlslTechnique& t : file.techniques) {
        check(!t.passes.empty() && t.passes.size() <= kMaxEffectPasses);
        for (const HlslPass& p : t.passes) {
            check(p.states.size() <= kMaxEffectPassStates);
            check(!p.hasVertex || p.vertex.profile.rfind("vs_", 0) == 0);
            check(!p.hasPixel || p.pixel.profile.rfind("ps_", 0) == 0);
        }
    }
    // Without includes the compiler's text has the file's lines and one naming the file.
    if (bytes.find("#include") == std::string_view::npos && bytes.find('\\') == std::string_view::npos &&
        bytes.find('\r') == std::string_view::npos) {
        const auto lines = std::count(bytes.begin(), bytes.end(), '\n');
        check(std::count(file.code.begin(), file.code.end(), '\n') == lines + 2);
    }
    return 0;
}
