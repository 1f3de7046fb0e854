/*
 * Converts raw PCM to interleaved stereo floats in two passes: each input frame is first decoded
 * to a left and right value, then the result is resampled if the rates differ. The sample size
 * found for the type sets the stride of the first pass, and a size of 0 marks a type that cannot
 * be read.
 */
#include "web/web_samples.h"

#include <cstdint>
#include <cstring>

namespace qv::web {

namespace {

std::size_t sampleBytes(PcmType type) {
    switch (type) {
        case PcmType::UnsignedInt8: return 1;
        case PcmType::SignedInt16: return 2;
        case PcmType::SignedInt32:
        case PcmType::Float32: return 4;
    }
    return 0;
}

// Integer types are scaled by their negative limit, so 8-bit 0, 128 and 255 become -1, 0 and about
// 0.992. The wider types go through memcpy because the byte pointer need not be aligned for them.
// Floats pass unchanged, without clamping.
float sampleAt(PcmType type, const std::uint8_t* p) {
    switch (type) {
        case PcmType::UnsignedInt8: return (static_cast<int>(p[0]) - 128) / 128.0f;
        case PcmType::SignedInt16: {
            std::int16_t v;
            std::memcpy(&v, p, 2);
            return v / 32768.0f;
        }
        case PcmType::SignedInt32: {
            std::int32_t v;
            std::memcpy(&v, p, 4);
            return static_cast<float>(v / 2147483648.0);
        }
        case PcmType::Float32: {
            float v;
            std::memcpy(&v, p, 4);
            return v;
        }
    }
    return 0;
}

}  // namespace

Result PageSampleConverter::toStereoFloat(const PcmLayout& in, const void* samples, std::size_t bytes, int outputRate,
                                          std::vector<float>& out) {
    // Cleared before the checks, so a failure leaves the caller an empty vector rather than old
    // sound.
    out.clear();
    const std::size_t size = sampleBytes(in.type);
    if (size == 0 || in.channels < 1 || in.channels > 8 || in.rate < 1000 || in.rate > 384000 || outputRate < 1000 ||
        outputRate > 384000)
        return Result::failure(FailureKind::Unsupported, "the sound cannot be converted: its layout is not one of PCM");
    const std::size_t frameBytes = size * static_cast<std::size_t>(in.channels);
    // The division drops an incomplete last frame: 10 bytes of 16-bit stereo make 2 frames and
    // leave 2 bytes unread.
    const std::size_t frames = bytes / frameBytes;
    // 2^28 frames of two 4-byte floats are exactly 2 GB, the most the stereo buffer may take.
    if (frames > (std::size_t(1) << 28)) return Result::failure(FailureKind::TooLarge, "sound data beyond 2 GB");
    const auto* p = static_cast<const std::uint8_t*>(samples);
    std::vector<float> stereo(frames * 2);
    for (std::size_t f = 0; f < frames; ++f) {
        const std::uint8_t* at = p + f * frameBytes;
        stereo[f * 2] = sampleAt(in.type, at);
        stereo[f * 2 + 1] = in.channels > 1 ? sampleAt(in.type, at + size) : stereo[f * 2];
    }
    if (in.rate == outputRate || frames == 0) {
        out = std::move(stereo);
        return Result::success();
    }
    const std::size_t outFrames = static_cast<std::size_t>(static_cast<double>(frames) * outputRate / in.rate);
    out.resize(outFrames * 2);
    const double step = static_cast<double>(in.rate) / outputRate;
    for (std::size_t f = 0; f < outFrames; ++f) {
        const double at = static_cast<double>(f) * step;
        const std::size_t i = static_cast<std::size_t>(at);
        // The last input frame has no successor and is blended with itself. From 22050 to 44100
        // the step is 0.5, so 3 frames become 6, and output 5 lies at 2.5: i and j are both 2 and
        // the last value is held.
        const std::size_t j = i + 1 < frames ? i + 1 : i;
        const float t = static_cast<float>(at - static_cast<double>(i));
        for (int c = 0; c < 2; ++c) out[f * 2 + c] = stereo[i * 2 + c] + (stereo[j * 2 + c] - stereo[i * 2 + c]) * t;
    }
    return Result::success();
}

}  // namespace qv::web
