#pragma once
// The JSON forms of what the sound readers make of a WAV file and of a MIDI or RMI file: the same
// readers the players use, with what they met, mended and left out.
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "audio/midi_file.h"
#include "audio/sound.h"
#include "audio/wav_file.h"
#include "base/result.h"

namespace qv::tools {

// `fileSize`: the bytes of the file; `read`: the reader's result.
nlohmann::json wavToJson(const Sound& sound, const WavReport& report, const Result& read, std::size_t fileSize);
nlohmann::json midiToJson(const MidiSong& song, const MidiReport& report, const Result& read);

}  // namespace qv::tools
