// Sound: mixing eight channels into a second of 44.1 kHz stereo against a plain copy of the same bytes
// (goal: at most 4 times the copy); MIDI rendering as a multiple of real time (goal: at least 50 on one
// core for a typical General MIDI file); and the depth of the SDL queue the engine keeps, which is the
// latency from a playSound to the device (goal: at most 30 ms with the device buffer).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <thread>
#include <vector>

#include "audio/mixer.h"
#include "audio/music_loading.h"
#include "audio/music_track.h"
#include "platform/audio/fluid_synths.h"
#include "platform/audio/sdl_audio_output.h"

namespace {

constexpr std::size_t kFrames = 44100;

std::vector<std::shared_ptr<const qv::MixFrames>> eightSounds() {
    std::vector<std::shared_ptr<const qv::MixFrames>> sounds;
    for (int c = 0; c < 8; ++c) {
        auto f = std::make_shared<qv::MixFrames>(kFrames * 2);
        for (std::size_t i = 0; i < f->size(); ++i) (*f)[i] = static_cast<float>((i * (c + 3)) % 200) / 400.0f;
        sounds.push_back(f);
    }
    return sounds;
}

void BM_CopyEightSecondsBaseline(benchmark::State& state) {
    const auto sounds = eightSounds();
    std::vector<float> out(kFrames * 2);
    for (auto _ : state) {
        for (const auto& s : sounds) std::memcpy(out.data(), s->data(), out.size() * sizeof(float));
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_CopyEightSecondsBaseline)->Unit(benchmark::kMicrosecond);

void BM_MixEightChannelsOneSecond(benchmark::State& state) {
    const auto sounds = eightSounds();
    std::vector<float> out(kFrames * 2);
    qv::Mixer mixer;
    for (auto _ : state) {
        state.PauseTiming();
        mixer.play(sounds[0], 0, 0, true);
        for (int c = 1; c < 8; ++c) mixer.play(sounds[c], -1000 * c, -100 * c, false);
        std::fill(out.begin(), out.end(), 0.0f);
        state.ResumeTiming();
        // In the main loop's blocks of 1024 frames.
        for (std::size_t at = 0; at < kFrames; at += 1024)
            mixer.mixInto(out.data() + at * 2, std::min<std::size_t>(1024, kFrames - at));
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_MixEightChannelsOneSecond)->Unit(benchmark::kMicrosecond);

void BM_MidiRenderRealTimeMultiple(benchmark::State& state) {
    qv::FluidSynths synths;
    const std::string font = synths.findGeneralMidiSoundFont();
    std::unique_ptr<qv::MidiSynth> synth;
    if (!font.empty()) (void)synths.create(44100, font, synth);
    qv::MidiSong song;
    if (!synth || !qv::readMidiFile(std::string(QV_REALDATA_DIR) + "/midi/midly/Clementi.mid", song)) {
        state.SkipWithError("no SoundFont or no Clementi.mid");
        return;
    }
    constexpr std::size_t kSeconds = 10;
    std::vector<float> out(1024 * 2);
    double rendered = 0, spent = 0;
    for (auto _ : state) {
        qv::MusicTrack track(song, 44100, 0, false);
        synth->resetChannels(0, 16);
        const auto start = std::chrono::steady_clock::now();
        std::size_t done = 0;
        while (done < kSeconds * 44100) {
            track.dispatchDue(synth.get());
            std::size_t step = std::min<std::uint64_t>(1024, track.framesUntilDue());
            if (step == 0) continue;
            synth->render(out.data(), step);
            track.advance(step);
            done += step;
        }
        spent += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        rendered += kSeconds;
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["realtime_x"] = rendered / spent;
}
BENCHMARK(BM_MidiRenderRealTimeMultiple)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SdlQueueLatency(benchmark::State& state) {
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    std::string why;
    auto out = qv::SdlAudioOutput::open(&why);
    if (!out) {
        state.SkipWithError(why.c_str());
        return;
    }
    std::vector<float> block(out->sampleRate() * 2, 0.0f);
    double worstMs = 0, sumMs = 0;
    int counted = 0;
    for (auto _ : state) {
        // A main loop at 60 passes per second: what is queued right after a pass's mix is what a sound
        // played in that pass waits behind.
        for (int pass = 0; pass < 60; ++pass) {
            std::this_thread::sleep_for(std::chrono::microseconds(16667));
            const std::size_t n = out->framesWanted(0);
            out->submit(block.data(), n);
            const double queuedMs = (out->queuedFrames() + qv::SdlAudioOutput::kDeviceBufferFrames) * 1000.0 / out->sampleRate();
            if (pass <= 5) continue;
            worstMs = std::max(worstMs, queuedMs);
            sumMs += queuedMs;
            ++counted;
        }
    }
    state.counters["latency_worst_ms"] = worstMs;
    state.counters["latency_mean_ms"] = counted ? sumMs / counted : 0;
}
BENCHMARK(BM_SdlQueueLatency)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
