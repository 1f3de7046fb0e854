#pragma once
// Sound effects to the mix's format in a page (SDL's converter is not there): samples to float, one
// channel to both sides (more than two: the first two), and a linear resampling when the rates differ.
#include "base/audio/sample_converter.h"

namespace qv::web {

class PageSampleConverter final : public SampleConverter {
public:
    Result toStereoFloat(const PcmLayout& in, const void* samples, std::size_t bytes, int outputRate,
                         std::vector<float>& out) override;
};

}  // namespace qv::web
