/*
 * Places a song's events at sample frames once, when the track is made, then plays by comparing
 * those frames with a running position. The caller repeats three steps: dispatchDue sends what has
 * come due, framesUntilDue tells how far to render, and advance moves the position. Ticks become
 * frames by way of seconds, through the tempo segments, which must be complete before secondsAt or
 * tickAt is called.
 */
#include "audio/music_track.h"

#include <algorithm>
#include <cmath>

#include "base/audio/midi_synth.h"

namespace qv {

MusicTrack::MusicTrack(MidiSong song, int sampleRate, int channelBase, bool repeat)
    : song_(std::move(song)), sampleRate_(sampleRate), channelBase_(channelBase), repeat_(repeat) {
    // The tempo map as segments of constant tempo, each with the time at its start.
    segments_.push_back({0, 0.0, 500000});
    // Tempo changes must come in ascending tick order, or the unsigned tick difference would wrap.
    // At 480 ticks per quarter and 500000 microseconds, a change at tick 960 starts at 1.0
    // seconds.
    for (const TempoChange& t : song_.tempos) {
        const TempoSegment& last = segments_.back();
        const double s = last.seconds + static_cast<double>(t.tick - last.tick) * last.microsecondsPerQuarter /
                                             (1e6 * song_.ticksPerQuarter);
        // A second tempo on the same tick replaces the first, so a change at tick 0 overrides the
        // default instead of leaving a segment of no length.
        if (t.tick == last.tick) segments_.back().microsecondsPerQuarter = t.microsecondsPerQuarter;
        else segments_.push_back({t.tick, s, t.microsecondsPerQuarter});
    }
    auto frameAt = [&](std::uint64_t tick) { return static_cast<std::uint64_t>(std::llround(secondsAt(tick) * sampleRate)); };
    eventFrames_.reserve(song_.events.size());
    for (const MidiEvent& e : song_.events) eventFrames_.push_back(frameAt(e.tick));
    endFrame_ = frameAt(song_.endTick);
}

double MusicTrack::secondsAt(std::uint64_t tick) const {
    if (song_.ticksPerSecond > 0) return static_cast<double>(tick) / song_.ticksPerSecond;
    auto it = std::upper_bound(segments_.begin(), segments_.end(), tick,
                               [](std::uint64_t t, const TempoSegment& s) { return t < s.tick; });
    // The first segment starts at tick 0, so the search cannot return begin() and the segment
    // before it exists.
    const TempoSegment& seg = *(it - 1);
    return seg.seconds + static_cast<double>(tick - seg.tick) * seg.microsecondsPerQuarter / (1e6 * song_.ticksPerQuarter);
}

std::uint64_t MusicTrack::tickAt(double seconds) const {
    if (song_.ticksPerSecond > 0) return static_cast<std::uint64_t>(std::ceil(seconds * song_.ticksPerSecond - 1e-9));
    auto it = std::upper_bound(segments_.begin(), segments_.end(), seconds,
                               [](double s, const TempoSegment& seg) { return s < seg.seconds; });
    const TempoSegment& seg = *(it - 1);
    const double ticks = (seconds - seg.seconds) * 1e6 * song_.ticksPerQuarter / seg.microsecondsPerQuarter;
    // Rounds up to the first tick not before the time. The small subtraction absorbs
    // floating-point error: 480.0000001 gives 480, not 481.
    return seg.tick + static_cast<std::uint64_t>(std::ceil(ticks - 1e-6));
}

std::uint64_t MusicTrack::framesUntilDue() const {
    if (ended_) return UINT64_MAX;
    std::uint64_t due = next_ < eventFrames_.size() ? eventFrames_[next_] : endFrame_;
    if (stopFrame_ && *stopFrame_ < due) due = *stopFrame_;
    return due > position_ ? due - position_ : 0;
}

void MusicTrack::dispatchDue(MidiSynth* synth) {
    if (ended_) return;
    // Checked before the events and the repeat, so a stop leaves out the events on its own frame
    // and also ends a repeating song.
    if (stopFrame_ && *stopFrame_ <= position_) {
        if (synth) synth->notesOff(channelBase_, 16, false);
        ended_ = true;
        return;
    }
    while (next_ < eventFrames_.size() && eventFrames_[next_] <= position_) {
        const MidiEvent& e = song_.events[next_++];
        // Without a synthesiser the events are still consumed, so the song keeps its timing.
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
            // Sends the events at frame 0 in this same call. The end now lies past the position,
            // so this recurses one level only.
            dispatchDue(synth);
        } else {
            ended_ = true;
        }
    }
}

void MusicTrack::stopAtNextBeat() {
    // The first quarter note (or second, for SMPTE time) at or after the current position.
    const std::uint64_t beat = song_.ticksPerSecond > 0 ? static_cast<std::uint64_t>(std::ceil(song_.ticksPerSecond))
                                                        : static_cast<std::uint64_t>(song_.ticksPerQuarter);
    const std::uint64_t tick = tickAt(static_cast<double>(position_) / sampleRate_);
    // Rounds up to a whole beat: with 480 ticks to a beat, 500 becomes 960 and 480 stays 480.
    const std::uint64_t next = (tick + beat - 1) / beat * beat;
    const auto frame = static_cast<std::uint64_t>(std::llround(secondsAt(next) * sampleRate_));
    // Rounding to frames may land before the position, and the beat may lie past the song's end;
    // both are clamped.
    stopFrame_ = std::min(std::max(frame, position_), std::max(endFrame_, position_));
}

}  // namespace qv
