#pragma once
// WAV files: a RIFF "WAVE" file in memory, walked chunk by chunk for "fmt " and "data".
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "audio/sound.h"
#include "base/result.h"

namespace qv {

// One chunk the walk met: where its header stands, the size it states and the bytes the file holds of it.
struct WavChunk {
    std::string id;
    std::size_t offset = 0;
    std::uint32_t statedSize = 0;
    std::size_t bytesPresent = 0;
    bool afterData = false;  // met past the "data" chunk, which ends the reading
};

// What the reader met and mended on its way, for the log and for inspect.
struct WavReport {
    std::vector<WavChunk> chunks;   // in file order, by the walk that was taken
    bool paddedWalk = false;        // the exact walk found no data; odd chunks were followed by a pad byte
    bool haveFormat = false;        // a "fmt " chunk of 16 bytes or more came before the data
    WaveFormat format;              // its fields, when there was one
    std::uint16_t subFormatTag = 0;  // WAVE_FORMAT_EXTENSIBLE's sub-format
    bool haveData = false;
    std::size_t dataOffset = 0;      // the first sample byte
    std::uint32_t dataStatedSize = 0;
    std::size_t dataBytesPresent = 0;
    std::size_t droppedTailBytes = 0;  // a partial frame at the end, left out
    // The mends in words ("the data chunk states 4000 bytes; the file holds 1200 of them").
    std::vector<std::string> mends() const;
};

// Reads a whole WAV file (a content path) into `sound`; on failure `sound` is left empty.
Result readWavFile(const std::string& sjisFileName, Sound& sound, WavReport* report = nullptr);
// Parses a WAV file held in memory; `report`, when given, says what was met and mended.
Result parseWav(const std::uint8_t* bytes, std::size_t size, Sound& sound, WavReport* report = nullptr);

// What a format tag is ("PCM", "IMA ADPCM", ...); "unknown" for a tag of no name here.
const char* waveFormatTagName(std::uint16_t tag);

}  // namespace qv
