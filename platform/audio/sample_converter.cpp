#include "platform/audio/sample_converter.h"

#include <SDL.h>

#include <string>

namespace qv {

namespace {

SDL_AudioFormat sdlFormatOf(PcmType type) {
    switch (type) {
        case PcmType::UnsignedInt8: return AUDIO_U8;
        case PcmType::SignedInt16: return AUDIO_S16LSB;
        case PcmType::SignedInt32: return AUDIO_S32LSB;
        case PcmType::Float32: return AUDIO_F32LSB;
    }
    return AUDIO_S16LSB;
}

}  // namespace

Result convertToStereoFloat(const PcmLayout& in, const void* samples, std::size_t bytes, int outputRate,
                            std::vector<float>& out) {
    out.clear();
    if (bytes == 0) return Result::success();
    if (bytes > static_cast<std::size_t>(INT32_MAX))
        return Result::failure(FailureKind::TooLarge, "sound data beyond 2 GB");
    SDL_AudioStream* stream =
        SDL_NewAudioStream(sdlFormatOf(in.type), static_cast<Uint8>(in.channels), in.rate, AUDIO_F32SYS, 2, outputRate);
    if (!stream)
        return Result::failure(FailureKind::Unsupported, std::string("the sound cannot be converted: ") + SDL_GetError());
    bool ok = SDL_AudioStreamPut(stream, samples, static_cast<int>(bytes)) == 0 && SDL_AudioStreamFlush(stream) == 0;
    if (ok) {
        const int available = SDL_AudioStreamAvailable(stream);
        out.resize(static_cast<std::size_t>(available) / sizeof(float) / 2 * 2);
        const int got = SDL_AudioStreamGet(stream, out.data(), static_cast<int>(out.size() * sizeof(float)));
        ok = got >= 0;
        out.resize(ok ? static_cast<std::size_t>(got) / sizeof(float) / 2 * 2 : 0);
    }
    SDL_FreeAudioStream(stream);
    if (!ok) return Result::failure(FailureKind::Unsupported, std::string("the sound cannot be converted: ") + SDL_GetError());
    return Result::success();
}

}  // namespace qv
