#include "platform/audio/sdl_audio_output.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

namespace qv {

Result SdlAudioOutput::open(std::unique_ptr<SdlAudioOutput>& out) {
    out.reset();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return Result::failure(FailureKind::NoDevice, SDL_GetError());
    SDL_AudioSpec want{}, have{};
    want.freq = 44100;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = kDeviceBufferFrames;
    // SDL converts to whatever the device takes; the mix rate follows the device's own rate.
    const SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (id == 0) {
        Result failure = Result::failure(FailureKind::NoDevice, SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return failure;
    }
    out.reset(new SdlAudioOutput);
    out->device_ = id;
    out->rate_ = have.freq;
    const char* driver = SDL_GetCurrentAudioDriver();
    out->description_ = std::string("SDL audio driver ") + (driver ? driver : "?") + ", " + std::to_string(have.freq) +
                        " Hz, device buffer " + std::to_string(have.samples) + " frames";
    SDL_PauseAudioDevice(id, 0);
    return Result::success();
}

SdlAudioOutput::~SdlAudioOutput() {
    if (device_) {
        SDL_CloseAudioDevice(device_);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

std::size_t SdlAudioOutput::framesWanted(double) {
    // The queue must outlast the next pass: take the slower of the last pass and a smoothed one.
    const double now = static_cast<double>(SDL_GetTicks64());
    if (lastPassMs_ >= 0) {
        const double pass = std::min(now - lastPassMs_, 100.0);
        passMs_ = std::max(pass, passMs_ * 0.95 + pass * 0.05);
    }
    lastPassMs_ = now;
    // One pass of sound and a margin: the device takes its buffer out of the queue while the pass runs.
    const double targetMs = std::max(kMinimumQueueMs, passMs_ + kMarginMs);
    const double queuedFrames = SDL_GetQueuedAudioSize(device_) / (2.0 * sizeof(float));
    const double targetFrames = targetMs * rate_ / 1000.0;
    return queuedFrames >= targetFrames ? 0 : static_cast<std::size_t>(std::ceil(targetFrames - queuedFrames));
}

std::size_t SdlAudioOutput::queuedFrames() const { return SDL_GetQueuedAudioSize(device_) / (2 * sizeof(float)); }

void SdlAudioOutput::submit(const float* interleaved, std::size_t frames) {
    if (frames == 0) return;
    const float* data = interleaved;
    if (volume_ != 1.0f) {
        if (scratchFrames_ < frames) {
            scratch_.reset(new float[frames * 2]);
            scratchFrames_ = frames;
        }
        for (std::size_t i = 0; i < frames * 2; ++i) scratch_[i] = interleaved[i] * volume_;
        data = scratch_.get();
    }
    SDL_QueueAudio(device_, data, static_cast<Uint32>(frames * 2 * sizeof(float)));
}

}  // namespace qv
