#pragma once
// Records the mix into a WAV file (16-bit PCM, stereo, 44100 Hz), advanced by the engine's clock rather
// than by real time: with a fixed step the same run writes the same bytes on every machine. The file is
// written under a temporary name beside the target and renamed into place when it is complete.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "base/audio/audio_output.h"
#include "base/result.h"

namespace qv {

class CaptureOutput final : public AudioOutput {
public:
    static constexpr int kRate = 44100;

    // Unreadable, with the temporary file's name and the system's reason, when it cannot be created.
    static Result create(const std::string& path, std::unique_ptr<CaptureOutput>& out);
    ~CaptureOutput() override;  // an unfinished capture is discarded

    int sampleRate() const override { return kRate; }
    std::size_t framesWanted(double nowMs) override;
    void submit(const float* interleaved, std::size_t frames) override;
    std::string description() const override { return "capture to " + path_; }

    // Completes the header and renames the file into place.
    Result finish();
    std::uint64_t framesWritten() const { return written_; }

private:
    CaptureOutput() = default;
    std::string path_, temporary_;
    std::FILE* file_ = nullptr;
    bool started_ = false, failed_ = false;
    double originMs_ = 0;
    std::uint64_t written_ = 0;
};

}  // namespace qv
