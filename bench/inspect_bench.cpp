// `quorvane-tool inspect` of a large ZKP (65,000 faces, 128 bones, 20 motions) against loading the
// same model in the same run: Load is the load alone (as inspect loads it), Inspect the whole command
// in this process with its JSON written to /dev/null ("x_load": its time as a multiple of the load;
// the goal is 3). PeakMemory runs the tool as a child process and gives its peak resident set
// ("peak_rss_mb") beside the size of the JSON it writes ("output_mb"): the JSON is written as it is
// made, so the peak follows the model, not the output.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <limits.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "assets/model_loader.h"
#include "assets/zkp_reader.h"
#include "core/engine.h"
#include "platform/clock/clock.h"
#include "platform/gfx/recording_device.h"
#include "platform/messages.h"
#include "tools/inspect_command.h"
#include "tools/zkp_writer.h"
#include "world/model_slot.h"

extern char** environ;

namespace {

constexpr int kFaces = 65000;
constexpr int kGrid = 181;  // 181 x 181 positions give 2 x 180 x 180 = 64800 triangles; the rest repeat
constexpr int kBones = 128;
constexpr int kMotions = 20;
constexpr int kKeys = 8;

std::unique_ptr<qv::ModelSlot> bigModel() {
    auto m = std::make_unique<qv::ModelSlot>();
    for (int y = 0; y < kGrid; ++y)
        for (int x = 0; x < kGrid; ++x) {
            m->positions.push_back({x * 0.1f, y * 0.1f, 0.01f * ((x * y) % 13)});
            m->uvs.push_back({x / float(kGrid), y / float(kGrid)});
        }
    m->positionCount = m->uvCount = static_cast<std::int32_t>(m->positions.size());
    m->normals = {{0, 0, -1}};
    m->normalCount = 1;
    m->colours = {{255, 255, 255, 255}};
    m->colourCount = 1;
    m->weights.assign(m->positions.size(), qv::VertexWeight{1, 0, 1.0f, 1});
    for (int f = 0; f < kFaces; ++f) {
        const int cell = (f / 2) % ((kGrid - 1) * (kGrid - 1));
        const int x = cell % (kGrid - 1), y = cell / (kGrid - 1);
        const int a = y * kGrid + x, b = a + 1, c = a + kGrid, d = c + 1;
        qv::Face face;
        face.cornerCount = 3;
        const int corners[2][3] = {{a, b, d}, {a, d, c}};
        for (int k = 0; k < 3; ++k) face.corners[k] = qv::Corner{corners[f % 2][k], 0, 0, corners[f % 2][k]};
        face.group = f % 4;
        m->faces.push_back(face);
    }
    m->faceCount = kFaces;
    m->groupCount = 4;
    m->motionCount = kMotions;
    m->boneCount = kBones;
    m->boneKeyCapacity = kMotions;
    for (int i = 0; i < kMotions; ++i) {
        m->motions[i].defined = 1;
        m->motions[i].length = 80;
        for (int g = 0; g < 4; ++g) m->motions[i].ensureTrack(g)->keyCount = 2;
    }
    for (int b = 0; b < kBones; ++b) {
        m->bones[b].parent = b == 0 ? 0 : (b - 1) / 2;
        m->boneRests[b].position = {0.05f * (b % 5), 0.1f, 0};
        m->bones[b].keyTables.resize(kMotions);
        for (auto& table : m->bones[b].keyTables) {
            table.keys.resize(kKeys);
            table.keyCount = kKeys;
            for (int k = 0; k < kKeys; ++k) table.keys[k].frame = k * 10;
        }
    }
    return m;
}

const std::string& benchFile() {
    static const std::string path = [] {
        const auto p = std::filesystem::temp_directory_path() / "qv_inspect_bench.zkp";
        std::ofstream(p, std::ios::binary) << qv::writeZkp(*bigModel(), qv::kZkp2006);
        return p.string();
    }();
    return path;
}

double msSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// One load as inspect does it: a fresh engine over an in-memory device, the bones bound.
double loadOnceMs() {
    qv::gfx::RecordingDevice device(1, 1);
    device.setRecording(false);
    qv::FixedClock clock(16);
    qv::RecordingMessageSink messages;
    qv::Engine engine(qv::Platform{&device, nullptr, &clock, &messages, nullptr});
    const auto start = std::chrono::steady_clock::now();
    const bool read = qv::loadModelAs(engine, 0, benchFile(), "zkp", true);
    const double ms = msSince(start);
    return read ? ms : -1;
}

// The load's time in ms, as a median of a few loads, for the ratio Inspect prints.
double loadMs() {
    std::vector<double> t;
    for (int i = 0; i < 9; ++i) t.push_back(loadOnceMs());
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
}

void Load(benchmark::State& state) {
    double total = 0;
    for (auto _ : state) {
        const double ms = loadOnceMs();
        if (ms < 0) state.SkipWithError("the model was not read");
        total += ms;
    }
    state.counters["load_ms"] = total / static_cast<double>(state.iterations());
}

// The command in this process, its stdout on /dev/null for the time it runs.
void Inspect(benchmark::State& state) {
    const double load = loadMs();
    const int devNull = ::open("/dev/null", O_WRONLY);
    double total = 0;
    for (auto _ : state) {
        std::fflush(stdout);
        const int saved = ::dup(1);
        ::dup2(devNull, 1);
        const auto start = std::chrono::steady_clock::now();
        const int status = qv::tool::inspectModelCommand({benchFile()});
        std::fflush(stdout);
        total += msSince(start);
        ::dup2(saved, 1);
        ::close(saved);
        if (status != 0) state.SkipWithError("inspect failed");
    }
    ::close(devNull);
    state.counters["load_ms"] = load;
    state.counters["x_load"] = total / static_cast<double>(state.iterations()) / load;
}

std::string besideMe(const char* name) {
    char self[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    std::string path(self, n > 0 ? static_cast<std::size_t>(n) : 0);
    return path.substr(0, path.rfind('/') + 1) + name;
}

// Runs the tool with stdout on `output`; the child's peak resident set in KiB, or -1.
long childPeakKb(const std::vector<std::string>& argv, const char* output) {
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, output, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid;
    const bool spawned = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    if (!spawned) return -1;
    int status = 0;
    rusage usage{};
    if (::wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    return usage.ru_maxrss;
}

void PeakMemory(benchmark::State& state) {
    const std::string tool = besideMe("quorvane-tool");
    const std::string output = (std::filesystem::temp_directory_path() / "qv_inspect_bench.json").string();
    long inspectKb = 0, versionKb = 0;
    for (auto _ : state) {
        inspectKb = childPeakKb({tool, "inspect", benchFile()}, output.c_str());
        versionKb = childPeakKb({tool, "--version"}, "/dev/null");
        if (inspectKb < 0 || versionKb < 0) state.SkipWithError("the tool did not run");
    }
    state.counters["peak_rss_mb"] = static_cast<double>(inspectKb) / 1024;
    state.counters["tool_alone_rss_mb"] = static_cast<double>(versionKb) / 1024;
    state.counters["output_mb"] = static_cast<double>(std::filesystem::file_size(output)) / (1 << 20);
    state.counters["model_file_mb"] = static_cast<double>(std::filesystem::file_size(benchFile())) / (1 << 20);
    std::filesystem::remove(output);
}

}  // namespace

BENCHMARK(Load)->Unit(benchmark::kMillisecond);
BENCHMARK(Inspect)->Unit(benchmark::kMillisecond);
BENCHMARK(PeakMemory)->Unit(benchmark::kMillisecond)->Iterations(3);
