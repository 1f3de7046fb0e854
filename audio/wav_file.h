#pragma once
// WAV files: a RIFF "WAVE" file in memory, walked chunk by chunk for "fmt " and "data".
#include <cstddef>
#include <cstdint>
#include <string>

#include "audio/sound.h"
#include "base/result.h"

namespace qv {

// Reads a whole WAV file (a content path) into `sound`; on failure `sound` is left empty.
Result readWavFile(const std::string& sjisFileName, Sound& sound);
// Parses a WAV file held in memory.
Result parseWav(const std::uint8_t* bytes, std::size_t size, Sound& sound);

}  // namespace qv
