// Movie playback and loading. Playback: one frame of advanceMovie (which finds every item's keys and
// pushes the values it drives) plus the interpolation of every item, for 256 items of 16 keys, against a
// plain loop that reads every key once; it must allocate nothing. Loading: a 256-item movie without item
// files read from the disk and put into the world, against a plain read of its bytes.
#include <benchmark/benchmark.h>

#include "bench/support/counting_new.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <new>

#include "core/engine.h"
#include "movie/movie_player.h"
#include "base/fs/path_resolver.h"
#include "tools/writers/zkv_writer.h"
#include "world/file_ops.h"
#include "world/engine_state.h"

namespace {

constexpr int kItems = 256;
constexpr int kKeys = 16;

// Pictures, colours, subtitles and sound tracks, one camera: every kind that plays without item files.
qv::ZkvFile benchMovie() {
    qv::ZkvFile f;
    f.version = qv::kZkv2006060;
    f.frameCount = 18000;
    const std::int32_t kinds[] = {qv::MoviePicture, qv::MovieColour, qv::MovieSubtitle, qv::MovieSound};
    for (int i = 0; i < kItems; ++i) {
        qv::ZkvItemRecord item;
        item.kind = i == 1 ? qv::MovieCamera : kinds[i % 4];
        for (int k = 0; k < kKeys; ++k) {
            qv::MovieKey key = qv::tools::neutralMovieKey(k * 1000 + i);
            key.value = k % 3;
            for (int c = 0; c < 3; ++c) key.position[c] = static_cast<float>(k * 10 + c + i);
            key.colour[3] = static_cast<float>((k * 37) % 256);
            key.target[1] = 1.0f;
            item.keys.push_back(key);
        }
        f.items.push_back(item);
    }
    return f;
}

struct PlayingMovie {
    qv::Engine engine{qv::Platform{}};
    PlayingMovie() {
        qv::newMovie(engine);
        if (!qv::startMovie(engine, "bench.zkv", qv::tools::writeZkv(benchMovie()))) std::abort();  // the movie made here reads
        engine.state().movieRepeat = true;
    }
};

void BM_MovieFrame(benchmark::State& state) {
    PlayingMovie movie;
    qv::EngineState& st = movie.engine.state();
    for (int f = 0; f < 10; ++f) qv::advanceMovie(movie.engine);  // warm
    const long before = qv::bench::allocationCount.load();
    for (auto _ : state) {
        qv::advanceMovie(movie.engine);
        for (int i = 0; i < st.movie.itemCount; ++i) {
            qv::MovieItem& item = *st.movieItems[i];
            qv::interpolate(item, item.currentKey, item.fraction);
        }
        benchmark::DoNotOptimize(st.movieItems[0]->current.position[0]);
    }
    const long allocations = qv::bench::allocationCount.load() - before;
    state.counters["allocs/frame"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
    if (allocations != 0) state.SkipWithError("a movie frame allocated");
}
BENCHMARK(BM_MovieFrame);

// Baseline: every field of every key of every item read once (as its bits, so the sum is not a chain
// of dependent floating-point additions).
void BM_ReadEveryKey(benchmark::State& state) {
    PlayingMovie movie;
    qv::EngineState& st = movie.engine.state();
    for (auto _ : state) {
        std::uint32_t sum = 0;
        for (int i = 0; i < st.movie.itemCount; ++i) {
            const qv::MovieItem& item = *st.movieItems[i];
            for (int k = 0; k < item.keyCount; ++k) {
                const qv::MovieKey& key = item.keys[k];
                sum += static_cast<std::uint32_t>(key.startFrame + key.value + key.visible);
                const float* fields[] = {key.position, key.rotation, key.quaternion, key.scale, key.colour, key.target};
                const int counts[] = {3, 3, 4, 3, 4, 3};
                for (int f = 0; f < 6; ++f)
                    for (int c = 0; c < counts[f]; ++c) {
                        std::uint32_t bits;
                        std::memcpy(&bits, &fields[f][c], 4);
                        sum += bits;
                    }
            }
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_ReadEveryKey);

std::string benchFile() {
    static const std::string path = [] {
        const std::filesystem::path p = std::filesystem::temp_directory_path() / "qv-movie-bench.zkv";
        std::ofstream out(p, std::ios::binary);
        const std::string bytes = qv::tools::writeZkv(benchMovie());
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return p.string();
    }();
    return path;
}

void BM_LoadMovie(benchmark::State& state) {
    const std::string path = benchFile();
    qv::changeFolder(qv::folderOf(path));
    const std::string name = qv::fileNameOf(path);
    qv::Engine engine{qv::Platform{}};
    for (auto _ : state) {
        qv::loadMovie(engine, name);
        benchmark::DoNotOptimize(engine.state().movie.itemCount);
    }
    if (engine.state().movie.itemCount != kItems) state.SkipWithError("the movie was not read");
}
BENCHMARK(BM_LoadMovie);

// Baseline: the file's bytes read and summed.
void BM_ReadMovieBytes(benchmark::State& state) {
    const std::string path = benchFile();
    for (auto _ : state) {
        std::string bytes;
        qv::readContentFile(path, bytes);
        unsigned sum = 0;
        for (unsigned char c : bytes) sum += c;
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_ReadMovieBytes);

}  // namespace
