#pragma once
// Records the mix into a WAV file (16-bit PCM, stereo, 44100 Hz), advanced by the engine's clock rather
// than by real time: with a fixed step the same run writes the same bytes on every machine. The file is
// written through the safe writer: refused when the target is a folder, FIFO or device, made under a
// temporary name beside it and renamed into place when it is complete.
#include <cstdint>
#include <memory>
#include <string>

#include "base/audio/audio_output.h"
#include "base/result.h"
#include "platform/fs/safe_write.h"

namespace qv {

class CaptureOutput final : public AudioOutput {
public:
    static constexpr int kRate = 44100;

    // Unreadable, with the target's name and the system's reason, when it cannot be created.
    static Result create(const std::string& path, std::unique_ptr<CaptureOutput>& out);
    ~CaptureOutput() override = default;  // an unfinished capture is discarded

    int sampleRate() const override { return kRate; }
    std::size_t framesWanted(double nowMs) override;
    void submit(const float* interleaved, std::size_t frames) override;
    std::string description() const override { return "capture to " + path_; }

    // Completes the header and renames the file into place.
    Result finish();
    std::uint64_t framesWritten() const { return written_; }

private:
    CaptureOutput() = default;
    std::string path_;
    SafeFileWriter file_;
    bool open_ = false, started_ = false, full_ = false;
    double originMs_ = 0;
    std::uint64_t written_ = 0;
};

}  // namespace qv
