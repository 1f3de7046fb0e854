// The processor cost of one frame: advanceAnimations plus renderFrame into a RecordingDevice that does
// not record, for 16 animated models of 10,000 triangles, per shading type 0, 1 and 2, against the same
// frame with the models static. Counters: milliseconds per frame and vertices skinned per second.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>
#include <cmath>
#include <memory>

#include "anim/advance_animations.h"
#include "anim/device_buffers.h"
#include "assets/slot_operations.h"
#include "core/engine.h"
#include "platform/clock/clock.h"
#include "platform/gfx/recording_device.h"
#include "platform/messages.h"
#include "render/render_frame.h"
#include "render/vertex_formats.h"

using namespace qv;

namespace {

constexpr int kModels = 16;
constexpr int kGridW = 100, kGridH = 50;  // 2 x 100 x 50 = 10,000 triangles, 101 x 51 positions
constexpr int kBones = 4;

// A sheet bent by four bones along its length; vertices between two bones are blended.
void buildSheet(ModelSlot& m, bool animated) {
    for (int y = 0; y <= kGridH; ++y)
        for (int x = 0; x <= kGridW; ++x) {
            m.positions.push_back(Vec3{x * 0.1f, y * 0.1f, 0});
            m.normals.push_back(Vec3{0, 0, -1});
            m.uvs.push_back(Vec2{x / float(kGridW), y / float(kGridH)});
            m.colours.push_back(Vec4{255, 255, 255, 255});
            const float along = x / float(kGridW) * (kBones - 1);
            const int b = std::min(static_cast<int>(along), kBones - 2);
            m.weights.push_back(VertexWeight{static_cast<std::uint16_t>(b + 1), static_cast<std::uint16_t>(b),
                                             std::clamp(along - b, 0.0f, 1.0f), 0});
        }
    m.positionCount = m.normalCount = m.uvCount = m.colourCount = static_cast<int>(m.positions.size());
    m.skinnedPositions = m.positions;
    m.smoothNormals = m.normals;
    for (int y = 0; y < kGridH; ++y)
        for (int x = 0; x < kGridW; ++x) {
            const int p = y * (kGridW + 1) + x;
            const int tri[2][3] = {{p, p + kGridW + 1, p + 1}, {p + 1, p + kGridW + 1, p + kGridW + 2}};
            for (const auto& t : tri) {
                Face f;
                f.cornerCount = 3;
                for (int k = 0; k < 3; ++k) f.corners[k] = Corner{t[k], t[k], t[k], t[k]};
                m.faces.push_back(f);
            }
        }
    m.faceCount = static_cast<int>(m.faces.size());
    m.boneCount = kBones + 1;
    m.boneKeyCapacity = 1;
    for (int b = 0; b <= kBones; ++b) {
        m.bones[b].parent = b == 0 ? 0 : b - 1;
        m.boneRests[b].position = b <= 1 ? Vec3{} : Vec3{kGridW * 0.1f / (kBones - 1), 0, 0};
        BoneKeyTable table;
        table.keyCount = 3;
        table.keys.resize(3);
        for (int k = 0; k < 3; ++k) {
            const float angle = (k == 1 ? 0.3f : -0.3f) * (b > 1);
            table.keys[k].frame = k * 30;
            table.keys[k].rotation = Quat{0, std::sin(angle / 2), 0, std::cos(angle / 2)};
        }
        m.bones[b].keyTables.assign(1, table);
    }
    m.animated = animated ? 1 : 0;
    m.rebuild = 1;
}

struct Scene {
    gfx::RecordingDevice device{640, 480};
    FixedClock clock{16.667};
    RecordingMessageSink messages;
    std::unique_ptr<Engine> engine;

    Scene(ShadingType shadingType, bool animated) {
        device.setRecording(false);
        Platform p;
        p.device = &device;
        p.clock = &clock;
        p.messages = &messages;
        engine = std::make_unique<Engine>(p);
        for (int i = 0; i < kModels; ++i) {
            Model3_Init(*engine, i);
            ModelSlot& m = *engine->state().modelSlots[i];
            buildSheet(m, animated);
            m.shadingType = shadingType;
            ObjectInit(*engine, i);
        }
        engine->state().renderFade = 1.0f;
        frame();  // builds the buffers and grows the scratch arrays once
    }
    void frame() {
        engine->state().clock.stepLength = 1.0f;
        advanceAnimations(*engine);
        renderFrame(*engine);
    }
    long skinnedVerticesPerFrame() const {
        long n = 0;
        for (int i = 0; i < kModels; ++i) {
            const ModelSlot& m = *engine->state().modelSlots[i];
            if (!m.animated) continue;
            const ModelRuntime& rt = *engine->state().modelRuntimes[i];
            n += m.shadingType == ShadingType::Welded && rt.weldedSet ? rt.weldedSet->vertexCount : m.positionCount;
        }
        return n;
    }
};

// One pass of the memory baseline below, in ms (a median of a few), for the ratio the frames print.
double memoryBaselineMs();

void BM_Frame(benchmark::State& state) {
    // The first argument is the shading type as content stores it.
    const double baseline = memoryBaselineMs();
    Scene scene(fromStored<ShadingType>(static_cast<std::int32_t>(state.range(0))), state.range(1) != 0);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) scene.frame();
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    const double frames = static_cast<double>(state.iterations());
    state.counters["frame_ms"] = benchmark::Counter(ms, benchmark::Counter::kAvgIterations);
    state.counters["x_memory_baseline"] = ms / frames / baseline;
    state.counters["skinned_vertices_per_s"] =
        benchmark::Counter(frames * static_cast<double>(scene.skinnedVerticesPerFrame()), benchmark::Counter::kIsRate);
}

// The least memory traffic of a type-0 frame: every face read once and every expanded vertex written once,
// with no work between. The frames above are best read as multiples of this on the same machine.
void memoryBaselinePass(Scene& scene, std::vector<ModelVertex>& out) {
    {
        for (int i = 0; i < kModels; ++i) {
            const ModelSlot& m = *scene.engine->state().modelSlots[i];
            std::size_t n = 0;
            for (const Face& f : m.faces)
                for (int k = 0; k < 3; ++k) {
                    ModelVertex& v = out[n++];
                    v.x = static_cast<float>(f.corners[k].position);
                    v.diffuse = static_cast<std::uint32_t>(f.group);
                }
            benchmark::DoNotOptimize(out.data());
            benchmark::ClobberMemory();
        }
    }
}

void BM_MemoryBaseline(benchmark::State& state) {
    Scene scene(ShadingType::Expanded, false);
    std::vector<ModelVertex> out(static_cast<std::size_t>(2 * kGridW * kGridH) * 3);
    for (auto _ : state) memoryBaselinePass(scene, out);
}

double memoryBaselineMs() {
    Scene scene(ShadingType::Expanded, false);
    std::vector<ModelVertex> out(static_cast<std::size_t>(2 * kGridW * kGridH) * 3);
    std::vector<double> t;
    for (int i = 0; i < 31; ++i) {
        const auto start = std::chrono::steady_clock::now();
        memoryBaselinePass(scene, out);
        t.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
}

// The least memory traffic of the face-normal walk an animated type-0 or type-1 frame adds: every face
// read once and its normal written, with no work between. An animated type-0 frame walks the faces
// twice (normals, then expansion), so it cannot be cheaper than this plus the memory baseline.
void BM_FaceWalkBaseline(benchmark::State& state) {
    Scene scene(ShadingType::Expanded, false);
    for (auto _ : state) {
        for (int i = 0; i < kModels; ++i) {
            ModelSlot& m = *scene.engine->state().modelSlots[i];
            for (Face& f : m.faces) f.normal.x = static_cast<float>(f.corners[0].position + f.cornerCount);
            benchmark::ClobberMemory();
        }
    }
}

}  // namespace

BENCHMARK(BM_MemoryBaseline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FaceWalkBaseline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Frame)
    ->ArgNames({"shading", "animated"})
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Args({2, 0})
    ->Args({2, 1})
    ->Unit(benchmark::kMillisecond);
