// Loading a large ZKP (60,000 faces, 128 bones, 20 motions) against reading the same file into
// memory in the same run, both as the engine reads content files (PlainRead) and with one read into
// a buffer of the file's size (PlainReadOnce). All report bytes per second of the file and their time
// as a multiple of the plain read ("x_plain_read"); the goals: the reader (ParseOnly) within 2 times,
// load by extension (LoadModel) within 4 times. WriteZkp is convert's writer against a buffer copy.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>
#include <filesystem>
#include <fstream>

#include "bench/support/big_model.h"
#include "bench/support/big_model_file.h"
#include "assets/geometry_ops.h"
#include "assets/model_loader.h"
#include "world/model_slot.h"
#include "assets/zkp_reader.h"
#include "core/engine.h"
#include "base/clock/clock.h"
#include "base/fs/path_resolver.h"
#include "base/gfx/recording_device.h"
#include "base/messages.h"
#include "tools/writers/zkp_writer.h"
#include "world/engine_state.h"

namespace {

constexpr int kFaces = 60000;
constexpr int kGrid = 174;  // 174 x 174 positions give 2 x 173 x 173 = 59858 triangles; the rest repeat

const std::string& benchFile() {
    static const std::string path = qv::bench::writeBigModelFile("qv_zkp_load_bench.zkp", kFaces, kGrid);
    return path;
}

// The plain read's time in ms, as a median of a few reads, for the ratios the benchmarks below print.
double plainReadMs() {
    std::vector<double> t;
    for (int i = 0; i < 25; ++i) {
        const auto start = std::chrono::steady_clock::now();
        std::string data;
        qv::readContentFile(benchFile(), data);
        benchmark::DoNotOptimize(data.data());
        t.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    t.erase(t.begin(), t.begin() + 10);  // the first reads settle the allocator and the page cache
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
}

// Times the loop of `state` and prints its ratio to the plain read ("x_plain_read").
template <typename Body>
void againstPlainRead(benchmark::State& state, Body body) {
    const double plain = plainReadMs();
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        body();
        total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["plain_read_ms"] = plain;
    state.counters["x_plain_read"] = total / static_cast<double>(state.iterations()) / plain;
}

void PlainRead(benchmark::State& state) {
    const std::string& path = benchFile();
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::string data;
        qv::readContentFile(path, data);
        bytes = data.size();
        benchmark::DoNotOptimize(data.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes) * state.iterations());
}

// The same file read with one call into a buffer of its size: the fastest way to have it in memory.
void PlainReadOnce(benchmark::State& state) {
    const std::string& path = benchFile();
    const std::size_t size = std::filesystem::file_size(path);
    std::string data(size, '\0');
    for (auto _ : state) {
        std::FILE* f = std::fopen(path.c_str(), "rb");
        const std::size_t got = std::fread(data.data(), 1, size, f);
        std::fclose(f);
        benchmark::DoNotOptimize(got);
        benchmark::DoNotOptimize(data.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(size) * state.iterations());
}

// Everything load model does: read, parse, normals, bind matrices, automatic binding.
void LoadModel(benchmark::State& state) {
    const std::string& path = benchFile();
    qv::gfx::RecordingDevice device(1, 1);
    device.setRecording(false);
    qv::FixedClock clock(16);
    qv::RecordingMessageSink messages;
    qv::Engine engine(qv::Platform{&device, nullptr, &clock, &messages, nullptr});
    againstPlainRead(state, [&] {
        if (!qv::loadModelByExtension(engine, 0, path)) state.SkipWithError("the model did not load");
    });
    state.SetBytesProcessed(static_cast<std::int64_t>(std::filesystem::file_size(path)) * state.iterations());
    state.counters["faces"] = engine.state().modelSlots[0]->faceCount;
}

// The automatic binding of the loaded model's 30,276 positions to its 127 bone centres, alone.
void BindBones(benchmark::State& state) {
    qv::gfx::RecordingDevice device(1, 1);
    device.setRecording(false);
    qv::FixedClock clock(16);
    qv::RecordingMessageSink messages;
    qv::Engine engine(qv::Platform{&device, nullptr, &clock, &messages, nullptr});
    if (!qv::loadModelByExtension(engine, 0, benchFile())) state.SkipWithError("the model did not load");
    qv::ModelSlot* model = engine.state().modelSlots[0].get();
    const qv::ModelRuntime* runtime = engine.state().modelRuntimes[0].get();
    againstPlainRead(state, [&] { qv::bindVerticesToBones(model, runtime); });
}

// The ZKP loader alone: read, parse, normals, flags (no bind matrices or automatic binding).
void LoadZkp(benchmark::State& state) {
    const std::string& path = benchFile();
    qv::gfx::RecordingDevice device(1, 1);
    device.setRecording(false);
    qv::FixedClock clock(16);
    qv::RecordingMessageSink messages;
    qv::Engine engine(qv::Platform{&device, nullptr, &clock, &messages, nullptr});
    againstPlainRead(state, [&] {
        if (!qv::loadZkp(engine, 0, qv::kZkp2006, path)) state.SkipWithError("the model did not load");
    });
    state.SetBytesProcessed(static_cast<std::int64_t>(std::filesystem::file_size(path)) * state.iterations());
}

// The reader alone, from memory.
void ParseOnly(benchmark::State& state) {
    std::string data;
    qv::readContentFile(benchFile(), data);
    againstPlainRead(state, [&] {
        auto model = std::make_unique<qv::ModelSlot>();
        if (const qv::Result r = qv::readZkp(data.data(), data.size(), qv::kZkp2006, *model); !r)
            state.SkipWithError(r.message.c_str());
        benchmark::DoNotOptimize(model.get());
    });
    state.SetBytesProcessed(static_cast<std::int64_t>(data.size()) * state.iterations());
}

// The writer of convert: the whole file into one buffer, against copying a buffer of the same size.
void WriteZkp(benchmark::State& state) {
    const auto model = qv::bench::bigModel(kFaces, kGrid);
    const std::size_t size = qv::tools::writeZkp(*model, qv::kZkp2006).size();
    std::string source(size, 'x');
    double copyMs;
    {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < 20; ++i) {
            std::string copy(source);
            benchmark::DoNotOptimize(copy.data());
        }
        copyMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / 20;
    }
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const std::string bytes = qv::tools::writeZkp(*model, qv::kZkp2006);
        benchmark::DoNotOptimize(bytes.data());
        total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["copy_ms"] = copyMs;
    state.counters["x_copy"] = total / static_cast<double>(state.iterations()) / copyMs;
    state.SetBytesProcessed(static_cast<std::int64_t>(size) * state.iterations());
}

BENCHMARK(PlainRead)->Unit(benchmark::kMillisecond);
BENCHMARK(WriteZkp)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainReadOnce)->Unit(benchmark::kMillisecond);
BENCHMARK(LoadModel)->Unit(benchmark::kMillisecond);
BENCHMARK(LoadZkp)->Unit(benchmark::kMillisecond);
BENCHMARK(BindBones)->Unit(benchmark::kMillisecond);
BENCHMARK(ParseOnly)->Unit(benchmark::kMillisecond);

}  // namespace
