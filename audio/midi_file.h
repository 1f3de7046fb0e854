#pragma once
// Standard MIDI files (types 0, 1 and 2; an RMI file is unwrapped from its RIFF "RMID" container) read
// into one time-ordered list of channel events with the tempo map, ready for the sequencer.
#include <cstddef>
#include <cstdint>
#include <string>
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

struct MidiTrackReport {
    std::size_t offset = 0;        // of the chunk's header in the (unwrapped) MIDI file
    std::uint32_t length = 0;
    std::size_t channelEvents = 0;  // the events the sequencer plays
    std::size_t metaEvents = 0, sysexEvents = 0;
    std::uint64_t endTick = 0;
    bool endOfTrack = false;       // ended by End of Track rather than by its last event
};

// A text meta event (1..7: text, copyright, track name, instrument, lyric, marker, cue point).
struct MidiText {
    std::uint64_t tick = 0;
    int track = 0;  // from 1
    int type = 0;
    std::string text;  // as stored (Shift-JIS in content of its time)
};

// What the reader met, for inspect: the container, the tracks, the texts and what it left out.
struct MidiReport {
    bool rmi = false;                // unwrapped from a RIFF "RMID" file
    std::size_t rmiDataOffset = 0;   // where the MIDI file starts inside it
    int declaredTracks = 0;          // the header's count
    int division = 0;                // the header's word
    std::vector<MidiTrackReport> tracks;
    std::vector<MidiText> texts;     // at most kMaxTexts, in file order
    std::size_t textCount = 0;       // all of them
    std::vector<std::string> leftOut;  // chunks skipped, sysex ignored, tracks the header promised
    static constexpr std::size_t kMaxTexts = 4096;
};

const char* midiTextTypeName(int type);

// Refuses what is not a MIDI file, a track that runs past the end of the file, and status bytes no
// track may hold (F1..FE, as most players do). `report`, when given, says what was met.
Result parseMidiFile(const std::uint8_t* bytes, std::size_t size, MidiSong& song, MidiReport* report = nullptr);

}  // namespace qv
