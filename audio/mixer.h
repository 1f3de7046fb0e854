#pragma once
// The eight channels of the sound-effect device: channel 0 holds the looping sound, channels 1..7 take
// one-shot sounds in rotation, each replacing the one played seven one-shots before, finished or not.
#include <array>
#include <cstddef>
#include <memory>

#include "audio/directsound_units.h"
#include "audio/sound.h"

namespace qv {

constexpr int kMixerChannelCount = 8;

class Mixer {
public:
    // Starts the samples on a channel (replacing what it held) and returns that channel.
    int play(std::shared_ptr<const MixFrames> frames, int pan, int volume, bool loop);
    // Adds `frames` stereo frames of every playing channel into `out` (left/right pairs).
    void mixInto(float* out, std::size_t frames);
    void stopAll();

    // For the tests and the inspector: what a channel holds.
    const MixFrames* channelSamples(int channel) const { return channels_[channel].frames.get(); }
    bool channelPlaying(int channel) const;
    int nextChannel() const { return nextChannel_; }

private:
    struct Channel {
        std::shared_ptr<const MixFrames> frames;
        std::size_t position = 0;  // in frames
        bool loop = false;
        StereoGain gain;
    };
    std::array<Channel, kMixerChannelCount> channels_;
    int nextChannel_ = 1;
};

}  // namespace qv
