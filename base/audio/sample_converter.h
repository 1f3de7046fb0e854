#pragma once
// Converting sound samples to the mixer's format (32-bit float, stereo, the output's rate): channel
// mixing and resampling are the platform's, so every sound is converted the same way.
#include <cstddef>
#include <vector>

#include "base/result.h"

namespace qv {

enum class PcmType { UnsignedInt8, SignedInt16, SignedInt32, Float32 };

struct PcmLayout {
    PcmType type = PcmType::SignedInt16;
    int channels = 1;
    int rate = 44100;
};

class SampleConverter {
public:
    virtual ~SampleConverter() = default;
    // Appends nothing and fails when the layout cannot be converted; `out` holds left/right pairs.
    virtual Result toStereoFloat(const PcmLayout& in, const void* samples, std::size_t bytes, int outputRate,
                                 std::vector<float>& out) = 0;
};

// What a caller without a converter says.
inline constexpr const char* kNoSampleConverter = "this program has no sample converter";

}  // namespace qv
