// Effect file reader: any bytes are refused with a reason or read into a description whose every index
// and count is within the format's limits; what is read builds on a recording device, and every
// parameter, technique and pass can then be used without touching anything outside the effect.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "base/gfx/effect.h"
#include "base/gfx/effect_file.h"
#include "base/gfx/recording_device.h"

namespace {

// Aborts in every build, unlike assert, which NDEBUG removes, so the fuzzer sees a broken rule as
// a crash.
void check(bool ok) {
    if (!ok) std::abort();
}

// Holds an accepted description to the format's limits before anything is built from it.
void checkDescription(const qv::gfx::EffectFile& f) {
    using namespace qv::gfx;
    check(f.version == 1);
    check(f.parameters.size() <= kMaxEffectParameters && f.techniques.size() <= kMaxEffectTechniques);
    check(f.blocks.size() <= kMaxEffectBlocks && !f.techniques.empty());
    for (const EffectFileParameter& p : f.parameters) {
        check(!p.name.empty() && p.name.size() <= kMaxEffectNameLength && p.elements <= kMaxEffectArrayBound);
        // An initial value is either absent or exactly as long as its type needs; a partial one
        // would be read past its end.
        check(p.initial.empty() || p.initial.size() == shaderValueFloats(static_cast<ShaderValueType>(p.type)));
    }
    for (const EffectFileTechnique& t : f.techniques) {
        check(!t.passes.empty() && t.passes.size() <= kMaxEffectPasses);
        for (const EffectFilePass& p : t.passes) {
            check(p.states.size() <= kMaxEffectPassStates);
            // A pass names both shader blocks or neither, so testing vertexBlock alone is enough
            // below.
            check((p.vertexBlock < 0) == (p.fragmentBlock < 0));
            if (p.vertexBlock >= 0) {
                // Both ranges are checked before the blocks are indexed for their kind.
                check(std::size_t(p.vertexBlock) < f.blocks.size() && std::size_t(p.fragmentBlock) < f.blocks.size());
                check(f.blocks[std::size_t(p.vertexBlock)].kind == EffectBlockKind::Vertex);
                check(f.blocks[std::size_t(p.fragmentBlock)].kind == EffectBlockKind::Fragment);
            }
        }
    }
}

void exercise(qv::gfx::RecordingDevice& device, qv::gfx::Effect& e) {
    using namespace qv::gfx;
    // One matrix more than the largest array, so the deliberate request for bound + 1 below still
    // reads inside this vector.
    std::vector<qv::Matrix> matrices(kMaxEffectArrayBound + 1);
    Texture* texture = device.CreateTexture(2, 2, 1, Format::A8R8G8B8, false);
    for (std::uint32_t i = 0; i < e.GetParameterCount(); ++i) {
        const ParameterHandle h = e.GetParameter(i);
        ParameterInfo info;
        check(e.GetParameterInfo(h, info));
        check(e.GetParameterByName(info.name).index == h.index);
        // An element count of 0 marks a plain parameter, which takes one matrix; asking to set two
        // must then be refused.
        const std::uint32_t bound = info.elements ? info.elements : 1;
        check(!e.SetMatrixArray(h, matrices.data(), bound + 1));
        e.SetMatrixArray(h, matrices.data(), bound);
        e.SetMatrix(h, matrices[0]);
        // Each setter is tried whatever the parameter's type, so the results are ignored: a
        // mismatch may be refused but must not do harm.
        e.SetFloat(h, 1.5f);
        e.SetVector(h, qv::Vec4{1, 2, 3, 4});
        e.SetBool(h, true);
        e.SetInt(h, 7);
        e.SetTexture(h, texture);
        float out[16];
        // At most 16 floats per element may be reported: 48 for an array of 3.
        check(e.GetValue(h, out, 16) <= 16u * bound);
    }
    // Released before the draws, so they show whether the effect keeps its own hold on the
    // texture.
    if (texture) texture->Release();
    for (std::uint32_t t = 0; t < e.GetTechniqueCount(); ++t) {
        check(e.SetTechnique(e.GetTechnique(t)));
        std::uint32_t passes = 0;
        check(e.Begin(&passes, 0));
        check(passes == e.GetPassCount(e.GetTechnique(t)));
        for (std::uint32_t p = 0; p < passes; ++p) {
            check(e.BeginPass(p));
            device.DrawPrimitive(PrimitiveType::TriangleList, 0, 1);
            e.EndPass();
        }
        // Passes count from 0, so this index is one past the last and must be refused.
        check(!e.BeginPass(passes));
        e.End();
    }
    check(!e.SetTechnique(TechniqueHandle{}));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    qv::gfx::EffectFile file;
    if (const qv::Result read = qv::gfx::readEffectFile(bytes, "fuzz.fx", file); !read) {
        check(read.kind == qv::gfx::kForeignEffectFormat || read.kind == qv::FailureKind::BadFormat);
        check(!read.message.empty());
        // A refusal must not leave a half-filled description behind.
        check(file.techniques.empty() && file.parameters.empty());
        return 0;
    }
    checkDescription(file);
    {
        qv::gfx::RecordingDevice device;
        device.setRecording(false);
        // Taken before the effect exists, so whatever it fails to release shows as a difference.
        const long baseline = device.liveResources();
        qv::gfx::Effect* e = nullptr;
        // Builds from the bytes again, not from the description just checked. A file that reads
        // well can still be refused here for its shaders.
        const qv::Result made = qv::gfx::CreateEffectFromText(device, bytes, "fuzz.fx", e);
        if (!made) {
            // A shader that could loop forever or hold too much is refused, and nothing is left behind.
            check(made.kind == qv::FailureKind::BadFormat && e == nullptr && !made.message.empty());
            check(device.liveResources() == baseline);
            return 0;
        }
        check(e != nullptr);
        exercise(device, *e);
        e->Release();
        // The device may still have the last pass's programs bound, so they are unbound before the
        // resources are counted.
        device.SetShaderProgram(nullptr, nullptr);
        check(device.liveResources() == baseline);
    }
    return 0;
}
