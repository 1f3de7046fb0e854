#pragma once
// The desktop's sound device through SDL2, fed from the main thread by a queue (no audio callback):
// each pass tops the queue up to a little more than one pass of sound, which bounds the latency
// from a playSound to the loudspeaker (see docs/audio.md).
#include <memory>
#include <string>

#include "base/audio/audio_output.h"
#include "base/result.h"

namespace qv {

class SdlAudioOutput final : public AudioOutput {
public:
    // NoDevice, with SDL's reason, when there is no sound device.
    static Result open(std::unique_ptr<SdlAudioOutput>& out);
    ~SdlAudioOutput() override;

    int sampleRate() const override { return rate_; }
    std::size_t framesWanted(double nowMs) override;
    void submit(const float* interleaved, std::size_t frames) override;
    void setListenerVolume(float volume) override { volume_ = volume; }
    std::string description() const override { return description_; }
    // Frames waiting in SDL's queue.
    std::size_t queuedFrames() const;

    // The queue is kept at least this deep, and deeper when passes are slower (see framesWanted).
    static constexpr double kMinimumQueueMs = 12.0;
    static constexpr double kMarginMs = 6.0;
    static constexpr int kDeviceBufferFrames = 256;

private:
    SdlAudioOutput() = default;
    unsigned device_ = 0;
    int rate_ = 44100;
    float volume_ = 1.0f;
    double lastPassMs_ = -1, passMs_ = 16.7;
    std::string description_;
    std::unique_ptr<float[]> scratch_;
    std::size_t scratchFrames_ = 0;
};

}  // namespace qv
