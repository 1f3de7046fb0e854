#pragma once
// The mix in a page: to the speakers through OpenAL on Web Audio, a few buffers queued ahead; or, for a
// fixed-step run asked to, gathered against the engine's clock as the native capture does and handed
// to the page's capture hook once it holds the seconds asked for.
#include <memory>
#include <vector>

#include "base/audio/audio_output.h"
#include "base/result.h"

namespace qv::web {

class OpenAlOutput final : public AudioOutput {
public:
    static constexpr int kRate = 44100;
    // Unsupported with the reason when the browser gives no audio context.
    static Result open(std::unique_ptr<OpenAlOutput>& out);
    ~OpenAlOutput() override;
    int sampleRate() const override { return kRate; }
    std::size_t framesWanted(double nowMs) override;
    void submit(const float* interleaved, std::size_t frames) override;
    void setListenerVolume(float volume) override;
    std::string description() const override { return "Web Audio through OpenAL at 44100 Hz"; }

private:
    OpenAlOutput() = default;
    void* device_ = nullptr;
    void* context_ = nullptr;
    unsigned source_ = 0;
    std::vector<unsigned> free_;
    std::size_t queuedFrames_ = 0;
    std::vector<std::size_t> queuedSizes_;
};

class PageSoundCapture final : public AudioOutput {
public:
    static constexpr int kRate = 44100;
    explicit PageSoundCapture(double seconds) : wantedFrames_(static_cast<std::size_t>(seconds * kRate)) {}
    int sampleRate() const override { return kRate; }
    std::size_t framesWanted(double nowMs) override;
    void submit(const float* interleaved, std::size_t frames) override;
    std::string description() const override { return "capture for the page"; }

private:
    std::size_t wantedFrames_;
    bool started_ = false, handedOver_ = false;
    double originMs_ = 0;
    std::vector<float> samples_;
};

}  // namespace qv::web
