#pragma once
// A loaded sound's samples made ready for the mixer: decoded where the file's coding is not one the
// converter takes (24-bit, 64-bit float, G.711), then converted to float stereo at the output's rate.
#include "audio/sound.h"
#include "base/result.h"

namespace qv {

class SampleConverter;

// Fails with kNoSampleConverter when there is no converter.
Result convertSound(SampleConverter* converter, Sound& sound, int outputRate);
constexpr int kMaxSoundSeconds = 600;

// G.711 expansions to 16-bit linear samples.
std::int16_t expandALaw(std::uint8_t code);
std::int16_t expandMuLaw(std::uint8_t code);

}  // namespace qv
