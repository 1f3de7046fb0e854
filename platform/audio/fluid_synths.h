#pragma once
// The MIDI synthesiser through FluidSynth.
#include "base/audio/midi_synth.h"

namespace qv {

class FluidSynths final : public MidiSynths {
public:
    std::string findGeneralMidiSoundFont() override;
    Result create(int sampleRate, const std::string& soundFont, std::unique_ptr<MidiSynth>& out) override;
};

}  // namespace qv
