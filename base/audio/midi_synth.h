#pragma once
// A General MIDI synthesiser rendered on demand into the mix, with a SoundFont from the system's
// standard folders. 32 MIDI channels, so two players can sound at once without sharing one.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "base/result.h"

namespace qv {

class MidiSynth {
public:
    virtual ~MidiSynth() = default;
    // A channel voice message; `channel` 0..31, `status` the high nibble (0x80..0xE0).
    virtual void channelMessage(int channel, std::uint8_t status, std::uint8_t data1, std::uint8_t data2) = 0;
    // Silences and resets channels [first, first + count): notes off, controllers and programs as at start.
    virtual void resetChannels(int first, int count) = 0;
    // Releases every note of the channels (they fade as their envelopes say), or cuts them at once.
    virtual void notesOff(int first, int count, bool cut) = 0;
    // True while any voice still sounds.
    virtual bool sounding() const = 0;
    // Writes (does not add) `frames` stereo frames.
    virtual void render(float* interleaved, std::size_t frames) = 0;
};

// Makes synthesisers: the platform's MIDI backend.
class MidiSynths {
public:
    virtual ~MidiSynths() = default;
    // The first General MIDI SoundFont of the standard folders, or empty.
    virtual std::string findGeneralMidiSoundFont() = 0;
    // Fails, saying why, when the synthesiser cannot start or the SoundFont cannot be loaded.
    virtual Result create(int sampleRate, const std::string& soundFont, std::unique_ptr<MidiSynth>& out) = 0;
};

// What a caller without a synthesiser says.
inline constexpr const char* kNoMidiSynth = "this program has no MIDI synthesiser";

}  // namespace qv
