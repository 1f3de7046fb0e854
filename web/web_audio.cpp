/*
 * Two receivers for the engine's mix: framesWanted tells how many frames they can take, and submit
 * gives them. The OpenAL one measures its need by what is still queued, moving played buffers back
 * to free_ for the next submit. The capture measures it by the time passed in, so its length
 * follows that clock, and it passes the samples to the page once.
 */
#include "web/web_audio.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <emscripten.h>

#include <algorithm>
#include <cmath>

namespace qv::web {

namespace {

// About 140 ms ahead: enough for an animation frame that comes late, little enough to follow the picture.
constexpr std::size_t kAheadFrames = 6144;
constexpr std::size_t kBuffers = 8;
// AL_EXT_float32's stereo format, which the browser's OpenAL takes but its headers do not name.
constexpr ALenum kStereoFloat32 = 0x10011;

// The slice copies count floats of 4 bytes each out of the heap, so the page's array stays valid
// when samples_ grows or goes.
EM_JS(void, qv_page_sound, (const float* samples, int count), {
    if (Module.qvSound) Module.qvSound(HEAPU8.slice(samples, samples + count * 4));
});

}  // namespace

Result OpenAlOutput::open(std::unique_ptr<OpenAlOutput>& out) {
    // Device and context go into output as soon as they exist, so an early return lets the
    // destructor close what was opened.
    std::unique_ptr<OpenAlOutput> output(new OpenAlOutput());
    ALCdevice* device = alcOpenDevice(nullptr);
    if (!device) return Result::failure(FailureKind::Unsupported, "the browser gives no audio device");
    output->device_ = device;
    ALCcontext* context = alcCreateContext(device, nullptr);
    if (!context) return Result::failure(FailureKind::Unsupported, "the browser gives no audio context");
    output->context_ = context;
    alcMakeContextCurrent(context);
    if (!alIsExtensionPresent("AL_EXT_float32"))
        return Result::failure(FailureKind::Unsupported, "the browser's audio takes no float samples");
    alGenSources(1, &output->source_);
    output->free_.resize(kBuffers);
    alGenBuffers(static_cast<ALsizei>(kBuffers), output->free_.data());
    out = std::move(output);
    return Result::success();
}

OpenAlOutput::~OpenAlOutput() {
    if (source_) {
        // A stopped source counts its buffers as processed, which lets them be unqueued; a buffer
        // still queued cannot be deleted.
        alSourceStop(source_);
        ALint queued = 0;
        alGetSourcei(source_, AL_BUFFERS_QUEUED, &queued);
        for (ALint i = 0; i < queued; ++i) {
            ALuint buffer = 0;
            alSourceUnqueueBuffers(source_, 1, &buffer);
            free_.push_back(buffer);
        }
        alDeleteSources(1, &source_);
    }
    if (!free_.empty()) alDeleteBuffers(static_cast<ALsizei>(free_.size()), free_.data());
    if (context_) {
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(static_cast<ALCcontext*>(context_));
    }
    if (device_) alcCloseDevice(static_cast<ALCdevice*>(device_));
}

std::size_t OpenAlOutput::framesWanted(double) {
    ALint processed = 0;
    alGetSourcei(source_, AL_BUFFERS_PROCESSED, &processed);
    for (ALint i = 0; i < processed && !queuedSizes_.empty(); ++i) {
        ALuint buffer = 0;
        alSourceUnqueueBuffers(source_, 1, &buffer);
        free_.push_back(buffer);
        // queuedSizes_ runs in queue order, so its front belongs to the buffer just taken off.
        queuedFrames_ -= std::min(queuedFrames_, queuedSizes_.front());
        queuedSizes_.erase(queuedSizes_.begin());
    }
    if (free_.empty() || queuedFrames_ >= kAheadFrames) return 0;
    return kAheadFrames - queuedFrames_;
}

void OpenAlOutput::submit(const float* interleaved, std::size_t frames) {
    if (frames == 0 || free_.empty()) return;
    const ALuint buffer = free_.back();
    free_.pop_back();
    alBufferData(buffer, kStereoFloat32, interleaved, static_cast<ALsizei>(frames * 2 * sizeof(float)), kRate);
    alSourceQueueBuffers(source_, 1, &buffer);
    queuedFrames_ += frames;
    queuedSizes_.push_back(frames);
    ALint state = 0;
    alGetSourcei(source_, AL_SOURCE_STATE, &state);
    // A source that has run dry stops by itself, so new data must start it again.
    if (state != AL_PLAYING) alSourcePlay(source_);
}

void OpenAlOutput::setListenerVolume(float volume) { alListenerf(AL_GAIN, std::clamp(volume, 0.0f, 1.0f)); }

std::size_t PageSoundCapture::framesWanted(double nowMs) {
    if (!started_) {
        started_ = true;
        originMs_ = nowMs;
    }
    const double elapsed = nowMs - originMs_;
    if (elapsed <= 0) return 0;
    // Counted from the origin, not from the last call, so rounding does not add up: 16 ms makes
    // 705 frames due, 32 ms makes 1411, leaving 706 for the second call.
    const auto due = static_cast<std::size_t>(std::floor(elapsed * kRate / 1000.0));
    const std::size_t have = samples_.size() / 2;
    return due > have ? due - have : 0;
}

void PageSoundCapture::submit(const float* interleaved, std::size_t frames) {
    if (handedOver_) return;
    samples_.insert(samples_.end(), interleaved, interleaved + frames * 2);
    if (samples_.size() / 2 < wantedFrames_) return;
    handedOver_ = true;
    // The last block may overshoot, so the count passed cuts the capture to the wanted length.
    qv_page_sound(samples_.data(), static_cast<int>(wantedFrames_ * 2));
}

}  // namespace qv::web
