#pragma once
// One playing song: the events of a MIDI file placed at sample positions of the mix, sent to its block
// of 16 synthesiser channels as the mix reaches them.
#include <cstdint>
#include <optional>
#include <vector>

#include "audio/midi_file.h"

namespace qv {

class MidiSynth;

class MusicTrack {
public:
    // `channelBase` 0 or 16; `repeat` plays the song again from its start whenever it ends.
    MusicTrack(MidiSong song, int sampleRate, int channelBase, bool repeat);

    // Frames until the next thing this track must do (an event, its end, a stop), 0 when it is due now.
    std::uint64_t framesUntilDue() const;
    // Does what is due at the current position.
    void dispatchDue(MidiSynth* synth);
    void advance(std::uint64_t frames) { position_ += frames; }

    bool ended() const { return ended_; }
    // Stops at the next beat (the first quarter-note boundary at or after the current position).
    void stopAtNextBeat();
    std::uint64_t endFrame() const { return endFrame_; }
    std::uint64_t position() const { return position_; }
    int channelBase() const { return channelBase_; }

private:
    MidiSong song_;
    std::vector<std::uint64_t> eventFrames_;
    struct TempoSegment {
        std::uint64_t tick;
        double seconds;  // at `tick`
        std::uint32_t microsecondsPerQuarter;
    };
    double secondsAt(std::uint64_t tick) const;
    std::uint64_t tickAt(double seconds) const;
    std::vector<TempoSegment> segments_;  // one per tempo change
    int sampleRate_;
    std::uint64_t endFrame_ = 0;
    std::uint64_t position_ = 0;  // since the current repetition began
    std::size_t next_ = 0;
    std::optional<std::uint64_t> stopFrame_;
    int channelBase_;
    bool repeat_;
    bool ended_ = false;
};

}  // namespace qv
