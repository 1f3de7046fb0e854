#pragma once
// The mix of a recording made frame by frame (the tool's export): on the pass that renders frame k the
// output asks for exactly the samples up to the end of frame k, so a sound that starts on a frame starts
// at that frame's first sample, whatever the clock said. The samples wait here until the caller takes
// them. Float stereo, left/right pairs.
#include <cstdint>
#include <string>
#include <vector>

#include "base/audio/audio_output.h"

namespace qv {

class FrameAudioOutput final : public AudioOutput {
public:
    FrameAudioOutput(int sampleRate, int framesPerSecond) : rate_(sampleRate), fps_(framesPerSecond) {}

    int sampleRate() const override { return rate_; }
    // The pass about to run renders picture `frame` (counted from 1).
    void beginFrame(std::uint64_t frame) { due_ = frame * std::uint64_t(rate_) / std::uint64_t(fps_); }
    // The next mix goes on to `frames` samples from the start (the end of a recording, without a frame).
    void mixThrough(std::uint64_t frames) { due_ = frames; }
    std::size_t framesWanted(double) override { return due_ > mixed_ ? std::size_t(due_ - mixed_) : 0; }
    void submit(const float* interleaved, std::size_t frames) override {
        samples_.insert(samples_.end(), interleaved, interleaved + frames * 2);
        mixed_ += frames;
    }
    std::string description() const override { return "export mix at " + std::to_string(rate_) + " Hz"; }

    // The samples mixed since the last clear().
    const std::vector<float>& samples() const { return samples_; }
    void clear() { samples_.clear(); }
    std::uint64_t framesMixed() const { return mixed_; }

private:
    int rate_, fps_;
    std::uint64_t due_ = 0, mixed_ = 0;
    std::vector<float> samples_;
};

}  // namespace qv
