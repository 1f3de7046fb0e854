#pragma once
// An engine whose sound goes into a capture file on a fixed clock, and the samples read back.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "audio/sound_device.h"
#include "platform/audio/capture_output.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/temp_folder.h"

namespace qv::test {

// 10 ms per pass: 441 frames of the capture.
constexpr double kPassMs = 10.0;
constexpr std::size_t kFramesPerPass = 441;

// No graphics device: the sound is all there is.
struct CaptureEngine : EngineFixture {
    std::filesystem::path folder;
    std::string capturePath;
    std::unique_ptr<CaptureOutput> capture;

    // withDecoders false: a program without video, MIDI or sample decoders.
    explicit CaptureEngine(const std::string& name, bool withOutput = true, bool withDecoders = true)
        : EngineFixture(kPassMs), folder(makeTempFolder(name)) {
        capturePath = (folder / "capture.wav").string();
        Platform p = platform({.device = false, .log = true, .backends = withDecoders});
        if (withOutput) {
            capture = CaptureOutput::create(capturePath, nullptr);
            p.audio = capture.get();
        }
        build(p);
        openSoundDevice(*engine);
        pumpAudio(*engine);  // the capture's time starts here
    }
    // The engine goes before the capture it mixes into.
    ~CaptureEngine() { engine.reset(); }
    // The engine's sound device (this engine has no graphics device).
    SoundDevice& device() { return soundDeviceOf(*engine); }

    // Advances the clock by whole passes, mixing after each as the main loop does.
    void passes(int n) {
        for (int i = 0; i < n; ++i) {
            clock.endPass();
            pumpAudio(*engine);
        }
    }
    // The capture's samples (left, right, ...) after finishing it.
    std::vector<std::int16_t> finish() {
        if (!capture->finish()) return {};
        std::ifstream in(capturePath, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::vector<std::int16_t> samples;
        for (std::size_t i = 44; i + 1 < bytes.size(); i += 2)
            samples.push_back(static_cast<std::int16_t>(static_cast<std::uint8_t>(bytes[i]) | static_cast<std::uint8_t>(bytes[i + 1]) << 8));
        return samples;
    }
    std::string path(const std::string& name) const { return (folder / name).string(); }
};

inline std::string fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline bool silent(const std::vector<std::int16_t>& samples, std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to && i < samples.size(); ++i)
        if (samples[i] != 0) return false;
    return true;
}

}  // namespace qv::test
