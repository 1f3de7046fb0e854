/*
 * Converts PCM samples of several types, channel counts and rates to interleaved stereo floats
 * through an SDL audio stream. The input is put in by pieces, the stream is flushed, and its
 * output is drained into out. Once the stream exists, errors are carried in ok to the end, so the
 * stream is freed on one path and out is left empty on failure.
 */
#include "platform/audio/sample_converter.h"

#include <SDL.h>

#include <string>

namespace qv {

namespace {

// Input samples are read as little-endian on any host, while the stream's output is in the host's
// own order.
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

Result SdlSampleConverter::toStereoFloat(const PcmLayout& in, const void* samples, std::size_t bytes, int outputRate,
                                         std::vector<float>& out) {
    out.clear();
    if (bytes == 0) return Result::success();
    if (bytes > static_cast<std::size_t>(INT32_MAX))
        return Result::failure(FailureKind::TooLarge, "sound data beyond 2 GB");
    SDL_AudioStream* stream =
        SDL_NewAudioStream(sdlFormatOf(in.type), static_cast<Uint8>(in.channels), in.rate, AUDIO_F32SYS, 2, outputRate);
    if (!stream)
        return Result::failure(FailureKind::Unsupported, std::string("the sound cannot be converted: ") + SDL_GetError());
    // SDL 2.26's resampling stream drops output when one put holds more than a few hundred frames, so
    // the samples go in by small pieces.
    const std::size_t frameBytes = static_cast<std::size_t>(SDL_AUDIO_BITSIZE(sdlFormatOf(in.type)) / 8 * in.channels);
    // 16-bit stereo has 4-byte frames, so a piece is 512 bytes. Pieces are whole frames because
    // SDL refuses a put that ends inside one.
    const std::size_t piece = frameBytes * 128;
    const auto* p = static_cast<const Uint8*>(samples);
    bool ok = true;
    for (std::size_t at = 0; ok && at < bytes; at += piece)
        ok = SDL_AudioStreamPut(stream, p + at, static_cast<int>(bytes - at < piece ? bytes - at : piece)) == 0;
    // The flush brings out the tail that the resampler holds back while it waits for more input.
    ok = ok && SDL_AudioStreamFlush(stream) == 0;
    // The stream hands its output over in pieces: take them until it is empty.
    std::size_t have = 0;
    while (ok) {
        const int available = SDL_AudioStreamAvailable(stream);
        if (available <= 0) break;
        out.resize(have + static_cast<std::size_t>(available) / sizeof(float) + 2);
        const int got = SDL_AudioStreamGet(stream, out.data() + have, available);
        if (got < 0) ok = false;
        if (got <= 0) break;
        have += static_cast<std::size_t>(got) / sizeof(float);
    }
    // Drops the spare room and an odd last float, so out holds whole stereo frames.
    out.resize(ok ? have / 2 * 2 : 0);
    SDL_FreeAudioStream(stream);
    if (!ok) return Result::failure(FailureKind::Unsupported, std::string("the sound cannot be converted: ") + SDL_GetError());
    return Result::success();
}

}  // namespace qv
