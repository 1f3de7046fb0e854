#pragma once
// Where the mix goes: the desktop's sound device or a capture file. The engine mixes on its own thread,
// once per main-loop pass, as many frames as the output asks for; the output only moves samples.
// Samples are 32-bit float, two channels interleaved (left, right).
#include <cstddef>
#include <string>

namespace qv {

class AudioOutput {
public:
    virtual ~AudioOutput() = default;
    // Frames per second of the mix.
    virtual int sampleRate() const = 0;
    // How many frames the output takes now; `nowMs` is the engine's clock (the capture follows it).
    virtual std::size_t framesWanted(double nowMs) = 0;
    virtual void submit(const float* interleaved, std::size_t frames) = 0;
    // The listener's volume (0..1, 0 mutes); a capture records the mix before it.
    virtual void setListenerVolume(float) {}
    // What it plays into, for the verbose log.
    virtual std::string description() const = 0;
};

}  // namespace qv
