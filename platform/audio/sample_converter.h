#pragma once
// Sound samples to the mixer's format through SDL's audio streams: channel mixing and resampling are
// SDL's, not ours.
#include "base/audio/sample_converter.h"

namespace qv {

class SdlSampleConverter final : public SampleConverter {
public:
    Result toStereoFloat(const PcmLayout& in, const void* samples, std::size_t bytes, int outputRate,
                         std::vector<float>& out) override;
};

}  // namespace qv
