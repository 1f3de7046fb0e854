// Feeds arbitrary bytes to the MIDI reader and places the song on a 44.1 kHz timeline: never a crash,
// and every event of an accepted song lies within its end.
#include <cstdint>
#include <cstdlib>

#include "audio/midi_file.h"
#include "audio/music_track.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    qv::MidiSong song;
    if (!qv::parseMidiFile(data, size, song)) return 0;
    for (const qv::MidiEvent& e : song.events)
        if (e.tick > song.endTick) std::abort();
    qv::MusicTrack track(song, 44100, 0, false);
    // Walk the whole song without a synthesiser.
    for (int i = 0; i < 100000 && !track.ended(); ++i) {
        track.dispatchDue(nullptr);
        const std::uint64_t step = track.framesUntilDue();
        if (step != UINT64_MAX) track.advance(step);
    }
    return 0;
}
