#pragma once
// A General MIDI SoundFont (SF2) read into the zones a note needs: for a bank, program, key and velocity,
// the samples to play with their generators (tuning, loop, envelope, attenuation, pan). Bounds are
// checked against the file; a damaged file is refused whole.
#include <cstdint>
#include <string>
#include <vector>

#include "base/result.h"

namespace qv::web {

struct SoundFontSample {
    std::uint32_t start = 0, end = 0, loopStart = 0, loopEnd = 0;  // in samples of the font's data
    std::uint32_t rate = 44100;
    int rootKey = 60;
    int correction = 0;  // cents
};

// What one zone pair (preset zone over instrument zone) makes of a note.
struct SoundFontVoice {
    const SoundFontSample* sample = nullptr;
    std::int64_t start = 0, end = 0, loopStart = 0, loopEnd = 0;  // after the address offsets
    bool loops = false;
    int rootKey = 60;
    double tuneCents = 0;     // coarse and fine tune plus the sample's correction
    int scaleTuning = 100;    // cents per key
    double attenuationCb = 0; // initial attenuation, centibels
    double pan = 0;           // -500 left .. 500 right (tenths of a percent)
    // Volume envelope: seconds, and the sustain level as attenuation in centibels.
    double delay = 0, attack = 0, hold = 0, decay = 0, release = 0, sustainCb = 0;
};

class SoundFont {
public:
    Result load(const std::vector<std::uint8_t>& file);
    // The voices of a note: the preset of (bank, program), else bank 0's program (or 128's first for
    // drums), as General MIDI players fall back.
    void voicesFor(int bank, int program, int key, int velocity, std::vector<SoundFontVoice>& out) const;
    const std::vector<std::int16_t>& samples() const { return data_; }

private:
    struct Zone {
        std::int16_t gen[61];
        bool set[61];
        int keyLow = 0, keyHigh = 127, velLow = 0, velHigh = 127;
        int link = -1;  // instrument (preset zone) or sample (instrument zone)
    };
    struct Instrument {
        std::vector<Zone> zones;
        int global = -1;
    };
    struct Preset {
        int bank = 0, program = 0;
        std::vector<Zone> zones;
        int global = -1;
    };
    const Preset* find(int bank, int program) const;

    std::vector<std::int16_t> data_;
    std::vector<SoundFontSample> samples_;
    std::vector<Instrument> instruments_;
    std::vector<Preset> presets_;
};

}  // namespace qv::web
