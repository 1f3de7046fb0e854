#pragma once
// Standard MIDI files (types 0, 1 and 2; an RMI file is unwrapped from its RIFF "RMID" container) read
// into one time-ordered list of channel events with the tempo map, ready for the sequencer.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/result.h"

namespace qv {

struct MidiEvent {
    std::uint64_t tick = 0;
    std::uint8_t status = 0;  // 0x80..0xEF: a channel message; 0xF0: a reset sysex (GM, GS or XG on)
    std::uint8_t data1 = 0, data2 = 0;
};

struct TempoChange {
    std::uint64_t tick = 0;
    std::uint32_t microsecondsPerQuarter = 500000;
};

struct MidiSong {
    int format = 0;
    int ticksPerQuarter = 96;      // when the division counts ticks per quarter note
    double ticksPerSecond = 0;     // > 0 when the division is SMPTE frames (no tempo applies)
    std::vector<MidiEvent> events;  // all tracks merged, by tick, track order kept for equal ticks
    std::vector<TempoChange> tempos;
    std::uint64_t endTick = 0;     // the last End of Track

    // Seconds from the start to a tick, through the tempo map.
    double secondsAt(std::uint64_t tick) const;
};

// Refuses what is not a MIDI file, a track that runs past the end of the file, and status bytes no
// track may hold (F1..FE, as most players do).
Result parseMidiFile(const std::uint8_t* bytes, std::size_t size, MidiSong& song);

}  // namespace qv
