#pragma once
// One loaded sound effect: the file's format fields, its sample bytes, and (when a device is open) the
// samples converted once to the output's format, shared with the channels that play them.
#include <cstdint>
#include <memory>
#include <vector>

namespace qv {

// How the sample bytes are coded. The file's format tag decides it; PCM of 8 or 16 bits is what the
// original played, the others are decoded so that they never play as noise.
enum class SampleEncoding { UnsignedPcm8, SignedPcm16, SignedPcm24, SignedPcm32, Float32, Float64, ALaw, MuLaw };

// The WAVEFORMATEX fields as the file gives them.
struct WaveFormat {
    std::uint16_t formatTag = 1;
    std::uint16_t channels = 0;
    std::uint32_t samplesPerSecond = 0;
    std::uint32_t averageBytesPerSecond = 0;
    std::uint16_t blockAlign = 0;
    std::uint16_t bitsPerSample = 0;
};

// Output samples: 32-bit float, two channels interleaved (left, right), at the output's rate.
using MixFrames = std::vector<float>;

struct Sound {
    WaveFormat format;
    SampleEncoding encoding = SampleEncoding::SignedPcm16;
    std::vector<std::uint8_t> data;  // whole frames only
    std::shared_ptr<const MixFrames> converted;  // null while no device is open

    std::uint32_t dataSize() const { return static_cast<std::uint32_t>(data.size()); }
    std::uint32_t frameBytes() const;
    std::size_t frameCount() const { return frameBytes() ? data.size() / frameBytes() : 0; }
};

}  // namespace qv
