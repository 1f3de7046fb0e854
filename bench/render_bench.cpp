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
#include "bench/support/bent_sheet.h"
#include "bench/support/recording_engine.h"
#include "anim/device_buffers.h"
#include "anim/skinning.h"
#include "assets/slot_operations.h"
#include "core/engine.h"
#include "base/clock/clock.h"
#include "base/gfx/recording_device.h"
#include "base/messages.h"
#include "render/render_frame.h"
#include "render/vertex_formats.h"
#include "world/engine_state.h"

using namespace qv;

namespace {

constexpr int kModels = 16;


struct Scene : bench::RecordingEngine {
    Scene(ShadingType shadingType, bool animated) {
        for (int i = 0; i < kModels; ++i) {
            Model3_Init(*engine, i);
            ModelSlot& m = *engine->state().modelSlots[i];
            bench::buildBentSheet(m, animated);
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

// The animated type-0 frame with every model skinned on the calling thread (skinModels shares a frame's
// models among a few threads when it has many).
void BM_FrameOneThread(benchmark::State& state) {
    const double baseline = memoryBaselineMs();
    Scene scene(ShadingType::Expanded, true);
    setSkinningThreads(*scene.engine, 0);
    scene.frame();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) scene.frame();
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    state.counters["frame_ms"] = benchmark::Counter(ms, benchmark::Counter::kAvgIterations);
    state.counters["x_memory_baseline"] = ms / static_cast<double>(state.iterations()) / baseline;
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
    std::vector<ModelVertex> out(static_cast<std::size_t>(2 * bench::kSheetGridW * bench::kSheetGridH) * 3);
    for (auto _ : state) memoryBaselinePass(scene, out);
}

double memoryBaselineMs() {
    Scene scene(ShadingType::Expanded, false);
    std::vector<ModelVertex> out(static_cast<std::size_t>(2 * bench::kSheetGridW * bench::kSheetGridH) * 3);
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
BENCHMARK(BM_FrameOneThread)->Unit(benchmark::kMillisecond);
