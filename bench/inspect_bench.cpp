// `quorvane-tool inspect` of a large ZKP (65,000 faces, 128 bones, 20 motions) against loading the
// same model in the same run: Load is the load alone (as inspect loads it), Inspect the whole command
// in this process with its JSON written to /dev/null ("x_load": its time as a multiple of the load;
// the goal is 3). Both count the heap: "peak_heap_mb" is the most the heap held above what it held
// before, beside the size of the JSON written ("output_mb"): the JSON is written as it is made, so
// inspect's peak follows the model, not the output.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <atomic>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "bench/support/big_model.h"
#include "platform/image/library_codecs.h"
#include "bench/support/big_model_file.h"
#include "assets/model_loader.h"
#include "assets/zkp_reader.h"
#include "bench/support/recording_engine.h"
#include "platform/system_services.h"
#include "tools/commands/inspect_command.h"
#include "tools/json/json_stream.h"
#include "tools/json/model_json.h"
#include "tools/writers/zkp_writer.h"
#include "world/model_slot.h"
#include "world/engine_state.h"

namespace {

// The bytes the heap holds through operator new, and the most it held since the last reset.
std::atomic<long long> heapNow{0}, heapPeak{0};

void resetHeapPeak() { heapPeak = heapNow.load(); }

}  // namespace

void* operator new(std::size_t size) {
    void* p = std::malloc(size ? size : 1);
    if (!p) throw std::bad_alloc();
    const long long now = heapNow += static_cast<long long>(malloc_usable_size(p));
    long long peak = heapPeak.load();
    while (now > peak && !heapPeak.compare_exchange_weak(peak, now)) {}
    return p;
}
void operator delete(void* p) noexcept {
    if (!p) return;
    heapNow -= static_cast<long long>(malloc_usable_size(p));
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }

namespace {

constexpr int kFaces = 65000;
constexpr int kGrid = 181;  // 181 x 181 positions give 2 x 180 x 180 = 64800 triangles; the rest repeat

const std::string& benchFile() {
    static const std::string path = qv::bench::writeBigModelFile("qv_inspect_bench.zkp", kFaces, kGrid);
    return path;
}

double msSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// One load as inspect does it: a fresh engine over an in-memory device, the bones bound. `peakMb`
// gets the most the heap held above what it held before.
double loadOnceMs(double* peakMb = nullptr) {
    const long long before = heapNow.load();
    resetHeapPeak();
    double ms = -1;
    {
        qv::bench::RecordingEngine engine;
        const auto start = std::chrono::steady_clock::now();
        const bool read = qv::loadModelAs(*engine.engine, 0, benchFile(), "zkp", true);
        if (read) ms = msSince(start);
    }
    if (peakMb) *peakMb = static_cast<double>(heapPeak.load() - before) / (1 << 20);
    return ms;
}

// The load's time in ms, as a median of a few loads, for the ratio Inspect prints.
double loadMs() {
    std::vector<double> t;
    for (int i = 0; i < 9; ++i) t.push_back(loadOnceMs());
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
}

void Load(benchmark::State& state) {
    double total = 0, peakMb = 0;
    for (auto _ : state) {
        const double ms = loadOnceMs(&peakMb);
        if (ms < 0) state.SkipWithError("the model was not read");
        total += ms;
    }
    state.counters["load_ms"] = total / static_cast<double>(state.iterations());
    state.counters["peak_heap_mb"] = peakMb;
}

// Runs the command with its stdout on `fd`; its exit status.
int inspectTo(int fd) {
    std::fflush(stdout);
    const int saved = ::dup(1);
    ::dup2(fd, 1);
    const qv::gfx::LibraryImageCodecs codecs;
    qv::SystemServices owned;
    qv::tools::ToolServices services;
    services.imageCodecs = &codecs;
    owned.attachTo(services.backends);
    const int status = qv::tools::inspectModelCommand({benchFile()}, services);
    std::fflush(stdout);
    ::dup2(saved, 1);
    ::close(saved);
    return status;
}

// The size of the JSON the command writes, in MiB.
double outputMb() {
    const auto path = std::filesystem::temp_directory_path() / "qv_inspect_bench.json";
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return -1;
    inspectTo(fd);
    ::close(fd);
    const double mb = static_cast<double>(std::filesystem::file_size(path)) / (1 << 20);
    std::filesystem::remove(path);
    return mb;
}

// The command in this process, its stdout on /dev/null for the time it runs.
void Inspect(benchmark::State& state) {
    const double load = loadMs();
    const int devNull = ::open("/dev/null", O_WRONLY);
    double total = 0, peakMb = 0;
    for (auto _ : state) {
        const long long before = heapNow.load();
        resetHeapPeak();
        const auto start = std::chrono::steady_clock::now();
        const int status = inspectTo(devNull);
        total += msSince(start);
        peakMb = static_cast<double>(heapPeak.load() - before) / (1 << 20);
        if (status != 0) state.SkipWithError("inspect failed");
    }
    ::close(devNull);
    state.counters["load_ms"] = load;
    state.counters["x_load"] = total / static_cast<double>(state.iterations()) / load;
    state.counters["peak_heap_mb"] = peakMb;
    state.counters["output_mb"] = outputMb();
}

// The model's JSON alone, written to /dev/null by the given number of threads (the load left out).
void WriteJson(benchmark::State& state) {
    qv::bench::RecordingEngine engine;
    if (!qv::loadModelAs(*engine.engine, 0, benchFile(), "zkp", true)) return state.SkipWithError("the model was not read");
    const qv::ModelSlot& model = *engine.engine->state().modelSlots[0];
    std::FILE* devNull = std::fopen("/dev/null", "w");
    for (auto _ : state) {
        std::vector<qv::tools::StreamedArray> arrays;
        const nlohmann::json document = {{"model", qv::tools::modelToJsonStreamed(model, nullptr, arrays)}};
        qv::tools::writeJsonWithArrays(devNull, document, arrays, static_cast<unsigned>(state.range(0)));
    }
    std::fclose(devNull);
}

}  // namespace

BENCHMARK(Load)->Unit(benchmark::kMillisecond);
BENCHMARK(Inspect)->Unit(benchmark::kMillisecond);
BENCHMARK(WriteJson)->ArgName("threads")->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();
