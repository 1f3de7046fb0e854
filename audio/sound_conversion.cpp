/*
 * Brings a sound's stored bytes to one float stereo buffer at the output's rate. Codings that the
 * converter has no type for are first rewritten into a temporary buffer of a type it takes; the
 * others go to it directly. The sound gets its converted frames as the very last step, so a
 * failure leaves them null and playSound answers -1.
 */
#include "audio/sound_conversion.h"

#include <cstring>

#include "base/audio/sample_converter.h"

namespace qv {

// The exclusive-or undoes the code's bit inversion, after which a set top bit means positive. Code
// 0xD5 becomes 0x80 and gives 8, the smallest positive value, as A-law has no zero; 0xAA becomes
// 0xFF and gives 32256.
std::int16_t expandALaw(std::uint8_t code) {
    code ^= 0x55;
    const int exponent = (code >> 4) & 7;
    const int mantissa = code & 0x0F;
    int magnitude = exponent == 0 ? (mantissa << 4) + 8 : ((mantissa << 4) + 0x108) << (exponent - 1);
    return static_cast<std::int16_t>((code & 0x80) ? magnitude : -magnitude);
}

// All bits are inverted first, after which a set top bit means negative. Code 0xFF gives 0; code
// 0x00 has exponent 7 and mantissa 15, so (252 << 7) - 132 = 32124, negated.
std::int16_t expandMuLaw(std::uint8_t code) {
    code = static_cast<std::uint8_t>(~code);
    const int exponent = (code >> 4) & 7;
    const int mantissa = code & 0x0F;
    const int magnitude = (((mantissa << 3) + 0x84) << exponent) - 0x84;
    return static_cast<std::int16_t>((code & 0x80) ? -magnitude : magnitude);
}

Result convertSound(SampleConverter* converter, Sound& sound, int outputRate) {
    sound.converted.reset();
    // A limit, not an allocation: a tiny file claiming a rate of a few samples per second would
    // otherwise become gigabytes at the output's rate.
    const double seconds = static_cast<double>(sound.frameCount()) / sound.format.samplesPerSecond;
    // Exactly 600 seconds still passes: 4800 frames at 8 samples per second are accepted, 4801 are
    // refused.
    if (seconds > kMaxSoundSeconds)
        return Result::failure(FailureKind::TooLarge, "a sound effect of more than " + std::to_string(kMaxSoundSeconds / 60) + " minutes");
    PcmLayout layout;
    layout.channels = sound.format.channels;
    layout.rate = static_cast<int>(sound.format.samplesPerSecond);
    const std::uint8_t* samples = sound.data.data();
    std::size_t bytes = sound.data.size();
    std::vector<std::uint8_t> decoded;
    const std::size_t count = sound.frameCount() * sound.format.channels;

    switch (sound.encoding) {
        case SampleEncoding::UnsignedPcm8: layout.type = PcmType::UnsignedInt8; break;
        case SampleEncoding::SignedPcm16: layout.type = PcmType::SignedInt16; break;
        case SampleEncoding::SignedPcm32: layout.type = PcmType::SignedInt32; break;
        case SampleEncoding::Float32: layout.type = PcmType::Float32; break;
        case SampleEncoding::SignedPcm24:
            // SDL has no 24-bit format: each sample goes to the top three bytes of a 32-bit one.
            layout.type = PcmType::SignedInt32;
            decoded.resize(count * 4);
            for (std::size_t i = 0; i < count; ++i) {
                // The low byte is zero and the file's three bytes follow, so 0x123456 becomes
                // 0x12345600 and the sign bit lands on top.
                decoded[i * 4] = 0;
                std::memcpy(&decoded[i * 4 + 1], samples + i * 3, 3);
            }
            break;
        case SampleEncoding::Float64: {
            layout.type = PcmType::Float32;
            decoded.resize(count * 4);
            for (std::size_t i = 0; i < count; ++i) {
                double d;
                std::memcpy(&d, samples + i * 8, 8);
                const float f = static_cast<float>(d);
                std::memcpy(&decoded[i * 4], &f, 4);
            }
            break;
        }
        case SampleEncoding::ALaw:
        case SampleEncoding::MuLaw: {
            layout.type = PcmType::SignedInt16;
            decoded.resize(count * 2);
            const bool aLaw = sound.encoding == SampleEncoding::ALaw;
            for (std::size_t i = 0; i < count; ++i) {
                const std::int16_t v = aLaw ? expandALaw(samples[i]) : expandMuLaw(samples[i]);
                decoded[i * 2] = static_cast<std::uint8_t>(v & 0xFF);
                decoded[i * 2 + 1] = static_cast<std::uint8_t>((v >> 8) & 0xFF);
            }
            break;
        }
    }
    // Empty when the coding needed no rewriting; the pointer and size then stay on the file's own
    // data. The buffer must live until the converter returns.
    if (!decoded.empty()) {
        samples = decoded.data();
        bytes = decoded.size();
    }
    if (!converter) return Result::failure(FailureKind::Unsupported, kNoSampleConverter);
    // A new buffer, so frames already shared with playing channels are not changed under them.
    auto frames = std::make_shared<MixFrames>();
    if (Result r = converter->toStereoFloat(layout, samples, bytes, outputRate, *frames); !r) return r;
    sound.converted = std::move(frames);
    return Result::success();
}

}  // namespace qv
