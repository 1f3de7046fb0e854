#pragma once
// Reads a MIDI (or RMI) file named by a content path for one of the music players.
#include <string>

#include "audio/midi_file.h"
#include "base/result.h"

namespace qv {
Result readMidiFile(const std::string& sjisFileName, MidiSong& song);
}  // namespace qv
