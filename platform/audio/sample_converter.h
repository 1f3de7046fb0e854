#pragma once
// Converts sound samples to the mixer's format (32-bit float, stereo, the output's rate) through SDL's
// audio streams: channel mixing and resampling are SDL's, not ours.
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

// Appends nothing and fails when SDL cannot convert the layout; `out` holds left/right pairs.
Result convertToStereoFloat(const PcmLayout& in, const void* samples, std::size_t bytes, int outputRate,
                            std::vector<float>& out);

}  // namespace qv
