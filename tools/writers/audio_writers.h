#pragma once
// Writers of RIFF WAVE and standard MIDI files, for test fixtures: chunks are laid out exactly as
// given, so a fixture can hold odd sizes with or without their pad byte, or sizes that lie.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace qv::tools {

struct RiffChunk {
    RiffChunk(std::string chunkId, std::string chunkBytes, bool pad = true, std::optional<std::uint32_t> size = {})
        : id(std::move(chunkId)), bytes(std::move(chunkBytes)), padOdd(pad), statedSize(size) {}
    std::string id;                          // four characters
    std::string bytes;
    bool padOdd = true;                      // a standard writer adds one byte after an odd size
    std::optional<std::uint32_t> statedSize; // a size field other than the bytes' length
};

// "RIFF", the size of what follows, the form type and the chunks.
std::string riffFile(const std::string& form, const std::vector<RiffChunk>& chunks);
// The 16 bytes of a "fmt " chunk (WAVEFORMATEX without its extra size).
std::string waveFormatBytes(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate, std::uint16_t bits);
// A PCM WAV file holding `samples` (signed 16-bit, interleaved).
std::string pcm16Wav(std::uint16_t channels, std::uint32_t rate, const std::vector<std::int16_t>& samples);

// A standard MIDI file; each track holds raw events (delta time and message bytes) without its End of Track.
std::string midiFile(int format, int ticksPerQuarter, const std::vector<std::string>& tracks);
// A variable-length quantity.
std::string midiVariable(std::uint32_t value);
// `notes` one after the other on channel 0, each lasting `ticks`, at velocity 100 (running status used).
std::string midiNoteTrack(const std::vector<int>& notes, std::uint32_t ticks);

}  // namespace qv::tools
