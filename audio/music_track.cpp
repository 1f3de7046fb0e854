#include "audio/music_track.h"

#include <cmath>

#include "platform/audio/midi_synth.h"

namespace qv {

MusicTrack::MusicTrack(MidiSong song, int sampleRate, int channelBase, bool repeat)
    : song_(std::move(song)), channelBase_(channelBase), repeat_(repeat) {
    // One sweep through the tempo map places every event, the end and the beats.
    std::size_t tempoIndex = 0;
    double seconds = 0;
    std::uint64_t fromTick = 0;
    std::uint32_t tempo = 500000;
    auto frameAt = [&](std::uint64_t tick) {
        if (song_.ticksPerSecond > 0) return static_cast<std::uint64_t>(std::llround(tick / song_.ticksPerSecond * sampleRate));
        while (tempoIndex < song_.tempos.size() && song_.tempos[tempoIndex].tick <= tick) {
            const TempoChange& t = song_.tempos[tempoIndex++];
            seconds += static_cast<double>(t.tick - fromTick) * tempo / (1e6 * song_.ticksPerQuarter);
            fromTick = t.tick;
            tempo = t.microsecondsPerQuarter;
        }
        const double s = seconds + static_cast<double>(tick - fromTick) * tempo / (1e6 * song_.ticksPerQuarter);
        return static_cast<std::uint64_t>(std::llround(s * sampleRate));
    };
    eventFrames_.reserve(song_.events.size());
    const std::uint64_t beatTicks = song_.ticksPerSecond > 0 ? 0 : static_cast<std::uint64_t>(song_.ticksPerQuarter);
    std::uint64_t nextBeat = 0;
    for (const MidiEvent& e : song_.events) {
        while (beatTicks && nextBeat <= e.tick) {
            beatFrames_.push_back(frameAt(nextBeat));
            nextBeat += beatTicks;
        }
        eventFrames_.push_back(frameAt(e.tick));
    }
    while (beatTicks && nextBeat <= song_.endTick) {
        beatFrames_.push_back(frameAt(nextBeat));
        nextBeat += beatTicks;
    }
    endFrame_ = frameAt(song_.endTick);
}

std::uint64_t MusicTrack::framesUntilDue() const {
    if (ended_) return UINT64_MAX;
    std::uint64_t due = next_ < eventFrames_.size() ? eventFrames_[next_] : endFrame_;
    if (stopFrame_ && *stopFrame_ < due) due = *stopFrame_;
    return due > position_ ? due - position_ : 0;
}

void MusicTrack::dispatchDue(MidiSynth* synth) {
    if (ended_) return;
    if (stopFrame_ && *stopFrame_ <= position_) {
        if (synth) synth->notesOff(channelBase_, 16, false);
        ended_ = true;
        return;
    }
    while (next_ < eventFrames_.size() && eventFrames_[next_] <= position_) {
        const MidiEvent& e = song_.events[next_++];
        if (!synth) continue;
        if (e.status == 0xF0) synth->resetChannels(channelBase_, 16);
        else synth->channelMessage(channelBase_ + (e.status & 0x0F), e.status & 0xF0, e.data1, e.data2);
    }
    if (next_ >= eventFrames_.size() && position_ >= endFrame_) {
        if (repeat_) {
            // The segment plays again from its start; a song that takes no time ends instead of spinning.
            if (endFrame_ == 0) {
                ended_ = true;
                return;
            }
            if (stopFrame_) *stopFrame_ = *stopFrame_ > position_ ? *stopFrame_ - position_ : 0;
            position_ = 0;
            next_ = 0;
            dispatchDue(synth);
        } else {
            ended_ = true;
        }
    }
}

void MusicTrack::stopAtNextBeat() {
    std::uint64_t at = position_;
    for (std::uint64_t beat : beatFrames_) {
        if (beat >= position_) {
            at = beat;
            break;
        }
    }
    stopFrame_ = at;
}

}  // namespace qv
