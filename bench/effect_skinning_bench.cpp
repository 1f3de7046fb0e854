// The processor cost of one frame (animation pass and frame render into a RecordingDevice that does not
// record) for 16 animated models of 10,000 faces skinned by Bone.fx on the device (shading type 4),
// against the same models skinned and expanded on the processor (type 0) in the same run. The goal:
// type 4 at most a quarter of type 0, and no allocation per frame. Counters: milliseconds and
// allocations per frame.
#include <benchmark/benchmark.h>

#include "bench/support/counting_new.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "anim/advance_animations.h"
#include "bench/support/bent_sheet.h"
#include "bench/support/recording_engine.h"
#include "assets/slot_operations.h"
#include "core/engine.h"
#include "base/clock/clock.h"
#include "base/gfx/recording_device.h"
#include "base/messages.h"
#include "render/builtin_effects.h"
#include "render/effect_slots.h"
#include "render/render_frame.h"
#include "world/engine_state.h"

using namespace qv;

namespace {

constexpr int kModels = 16;


struct Scene : bench::RecordingEngine {
    explicit Scene(ShadingType shadingType) {
        // The data folder ships the runtime's Bone.fx, as the build's Data/ does.
        const std::filesystem::path data = std::filesystem::temp_directory_path() / "qv-bench-effect-skinning";
        std::filesystem::create_directories(data / "System");
        std::ofstream(data / "System" / "Bone.fx", std::ios::binary) << builtInEffectText(kEffectSlotBone);
        engine->state().dataFolder = data.string();
        for (int i = 0; i < kModels; ++i) {
            Model3_Init(*engine, i);
            ModelSlot& m = *engine->state().modelSlots[i];
            bench::buildBentSheet(m, true);
            m.shadingType = shadingType;
            ObjectInit(*engine, i);
        }
        engine->state().renderFade = 1.0f;
        frame();  // builds the buffers, loads the effect and grows the scratch arrays once
    }
    void frame() {
        engine->state().clock.stepLength = 1.0f;
        advanceAnimations(*engine);
        renderFrame(*engine);
    }
};

void BM_SkinnedFrame(benchmark::State& state) {
    // The argument is the shading type as content stores it: 0 (processor) or 4 (Bone.fx).
    Scene scene(fromStored<ShadingType>(static_cast<std::int32_t>(state.range(0))));
    if (!scene.messages.shown.empty()) state.SkipWithError(scene.messages.shown[0].c_str());
    // One frame recorded: every model is drawn, by the way its type says.
    scene.device.setRecording(true);
    scene.frame();
    scene.device.setRecording(false);
    const bool onDevice = state.range(0) == 4;
    const std::size_t draws = scene.device.count(onDevice ? "DrawIndexedPrimitive" : "DrawPrimitiveUP");
    const bool skinnedOnDevice = scene.device.count("Effect.BeginPass") == (onDevice ? std::size_t(kModels) : 0u);
    scene.device.clearCalls();
    if (draws != std::size_t(kModels) || !skinnedOnDevice) state.SkipWithError("the models are not drawn as their type says");
    const long before = qv::bench::allocationCount.load();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) scene.frame();
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    state.counters["frame_ms"] = benchmark::Counter(ms, benchmark::Counter::kAvgIterations);
    state.counters["allocations/frame"] =
        static_cast<double>(qv::bench::allocationCount.load() - before) / static_cast<double>(std::max<long>(1, state.iterations()));
}

}  // namespace

BENCHMARK(BM_SkinnedFrame)->ArgName("shading")->Arg(0)->Arg(4)->Unit(benchmark::kMillisecond);
