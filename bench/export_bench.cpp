// Exporting the demo movie at 640 x 480 and 60 frames per second into an mp4 (H.264 and AAC): the
// frames read back, the sound mixed, encoded and muxed, against rendering the same frames headless
// without any of that. Counters: frames per second, and the export's speed as a multiple of real time.
// Run from the build's bin folder's parent or anywhere: the demo is found beside the program.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <string>
#include <vector>

#include "base/audio/frame_audio_output.h"
#include "tools/export/export_output.h"
#include "tools/export/export_session.h"
#include "tools/media/media_on_demand.h"

using namespace qv;

namespace {

constexpr int kFrames = 240;
constexpr int kFps = 60;

std::string programPath() {
    char buffer[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
}

tools::ExportSessionOptions demoOptions(AudioOutput* audio) {
    tools::ExportSessionOptions o;
    const std::filesystem::path bin = std::filesystem::path(programPath()).parent_path();
    o.startFile = (bin / "Data" / "Movie.ZKV").string();
    o.programPath = (bin / "quorvane-tool").string();
    o.stepMs = 1000.0 / kFps;
    o.audio = audio;
    return o;
}

void report(benchmark::State& state) {
    state.counters["fps"] = benchmark::Counter(double(kFrames) * double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["x_real_time"] =
        benchmark::Counter(double(kFrames) / kFps * double(state.iterations()), benchmark::Counter::kIsRate);
}

// The baseline: the same frames rendered headless, nothing read back, no sound device.
void BM_RenderDemoFrames(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        tools::ExportSession session;
        if (Result opened = session.open(demoOptions(nullptr)); !opened) {
            state.SkipWithError(opened.message.c_str());
            return;
        }
        state.ResumeTiming();
        for (int f = 0; f < kFrames; ++f) session.nextFrame();
    }
    report(state);
}

void BM_ExportDemoToMp4(benchmark::State& state) {
    const std::string out = (std::filesystem::temp_directory_path() / ("qv-export-bench-" + std::to_string(::getpid()) + ".mp4")).string();
    tools::MediaOnDemand media;  // the encoders, as the tool has them
    for (auto _ : state) {
        state.PauseTiming();
        FrameAudioOutput audio(48000, kFps);
        tools::ExportSession session;
        if (Result opened = session.open(demoOptions(&audio)); !opened) {
            state.SkipWithError(opened.message.c_str());
            return;
        }
        tools::ExportTarget target;
        tools::ExportFormat format;
        std::unique_ptr<tools::ExportOutput> output;
        qv::Result opened = tools::exportTargetOf(out, target);
        if (opened) opened = tools::ExportOutput::open(target, format, media, output);
        if (!opened) {
            state.SkipWithError(opened.message.c_str());
            return;
        }
        std::vector<std::uint8_t> rgba;
        state.ResumeTiming();
        for (int f = 1; f <= kFrames; ++f) {
            audio.beginFrame(std::uint64_t(f));
            session.nextFrame();
            std::uint32_t w = 0, h = 0;
            session.readFrame(w, h, rgba);
            Result added = output->addPicture(rgba.data());
            if (added) added = output->addSound(audio.samples().data(), audio.samples().size() / 2);
            audio.clear();
            if (!added) {
                state.SkipWithError(added.message.c_str());
                return;
            }
        }
        if (Result r = output->finish(); !r) state.SkipWithError(r.message.c_str());
    }
    std::filesystem::remove(out);
    report(state);
}

}  // namespace

BENCHMARK(BM_RenderDemoFrames)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_ExportDemoToMp4)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
