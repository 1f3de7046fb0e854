/*
 * Mixes stereo sounds by adding them into a buffer that the caller has already filled. play puts
 * shared samples on a channel with a gain fixed at that moment, and mixInto moves each channel's
 * position on.
 */
#include "audio/mixer.h"

namespace qv {

int Mixer::play(std::shared_ptr<const MixFrames> frames, int pan, int volume, bool loop) {
    int channel = 0;
    if (!loop) {
        // The counter moves before it is used: from its initial 1 the one-shots take channels 2 to
        // 7, then 1. A looping sound leaves it alone.
        nextChannel_ = nextChannel_ + 1 >= kMixerChannelCount ? 1 : nextChannel_ + 1;
        channel = nextChannel_;
    }
    Channel& c = channels_[channel];
    c.frames = std::move(frames);
    c.position = 0;
    c.loop = loop;
    c.gain = gainOf(volume, pan);
    return channel;
}

bool Mixer::channelPlaying(int channel) const {
    const Channel& c = channels_[channel];
    return c.frames && c.position * 2 < c.frames->size();
}

void Mixer::stopAll() {
    for (Channel& c : channels_) c = Channel{};
}

void Mixer::mixInto(float* out, std::size_t frames) {
    for (Channel& c : channels_) {
        if (!c.frames) continue;
        const std::size_t length = c.frames->size() / 2;
        if (length == 0) continue;
        const float* src = c.frames->data();
        const float gl = c.gain.left, gr = c.gain.right;
        std::size_t done = 0;
        while (done < frames && c.position < length) {
            std::size_t n = length - c.position;
            if (n > frames - done) n = frames - done;
            const float* s = src + c.position * 2;
            float* d = out + done * 2;
            for (std::size_t i = 0; i < n; ++i) {
                d[2 * i] += s[2 * i] * gl;
                d[2 * i + 1] += s[2 * i + 1] * gr;
            }
            done += n;
            c.position += n;
            // A loop wraps within one call: at position 90 of 100, a request for 30 frames takes
            // 10, then 20 from the start.
            if (c.position >= length && c.loop) c.position = 0;
        }
    }
}

}  // namespace qv
