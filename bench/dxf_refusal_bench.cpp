// Refusing a DXF drawing with more faces than a model holds (300,000 3DFACE entities, about 50 MB)
// against reading the whole file into memory in the same run. The drawing is read a piece at a time,
// so it is refused once the 65,001st face is met: far less than the plain read ("x_plain_read"), with
// memory that does not grow with the file ("peak_rss_growth_mb" over the run).
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "assets/import/importers.h"
#include "core/engine.h"
#include "base/clock/clock.h"
#include "base/fs/path_resolver.h"
#include "base/gfx/recording_device.h"
#include "base/messages.h"

namespace {

constexpr int kFaces = 300000;

const std::string& drawingFile() {
    static const std::string path = [] {
        const auto p = std::filesystem::temp_directory_path() / "qv_dxf_refusal_bench.dxf";
        std::ofstream out(p, std::ios::binary);
        out << "  0\nSECTION\n  2\nENTITIES\n";
        for (int f = 0; f < kFaces; ++f) {
            out << "  0\n3DFACE\n  8\n0\n";
            for (int c = 0; c < 4; ++c)
                for (int a = 1; a <= 3; ++a) out << " " << a << c << "\n" << (f % 1000) * 0.5 + c + a << "\n";
        }
        out << "  0\nENDSEC\n  0\nEOF\n";
        return p.string();
    }();
    return path;
}

long peakRssKb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

void RefuseDrawing(benchmark::State& state) {
    const std::string& path = drawingFile();
    qv::gfx::RecordingDevice device(1, 1);
    device.setRecording(false);
    qv::FixedClock clock(16);
    qv::RecordingMessageSink messages;
    qv::Engine engine(qv::Platform{&device, nullptr, &clock, &messages, nullptr});
    const long before = peakRssKb();
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (qv::importDxf(engine, 0, path)) state.SkipWithError("the drawing was not refused");
        total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
    const long growth = peakRssKb() - before;
    // The plain read after the refusals, so its buffer does not hide what they needed.
    std::vector<double> plain;
    for (int i = 0; i < 5; ++i) {
        const auto start = std::chrono::steady_clock::now();
        std::string bytes;
        qv::readContentFile(path, bytes);
        benchmark::DoNotOptimize(bytes.data());
        plain.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(plain.begin(), plain.end());
    state.counters["plain_read_ms"] = plain[2];
    state.counters["x_plain_read"] = total / static_cast<double>(state.iterations()) / plain[2];
    state.counters["file_mb"] = static_cast<double>(std::filesystem::file_size(path)) / (1 << 20);
    state.counters["peak_rss_growth_mb"] = static_cast<double>(growth) / 1024;
}

}  // namespace

BENCHMARK(RefuseDrawing)->Unit(benchmark::kMillisecond);
