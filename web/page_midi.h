#pragma once
// MIDI in a page: our own SoundFont synthesiser over the General MIDI font the page loads beside the
// engine (Debian's TimGM6mb), rendered into the mix as FluidSynth's is natively. Sample playback with
// loops, the volume envelope, attenuation, pan, volume and expression, sustain and pitch bend; no
// filters, modulators, reverb or chorus.
#include <memory>
#include <string>

#include "base/audio/midi_synth.h"

namespace qv::web {

class PageMidiSynths final : public MidiSynths {
public:
    // `soundFont`: where the page put the font in the file system.
    explicit PageMidiSynths(std::string soundFont) : soundFont_(std::move(soundFont)) {}
    std::string findGeneralMidiSoundFont() override;
    Result create(int sampleRate, const std::string& soundFont, std::unique_ptr<MidiSynth>& out) override;

private:
    std::string soundFont_;
};

}  // namespace qv::web
