// The processor cost of one frame (animation pass and frame render into a RecordingDevice that does not
// record) for 16 animated models of 10,000 faces skinned by Bone.fx on the device (shading type 4),
// against the same models skinned and expanded on the processor (type 0) in the same run. The goal:
// type 4 at most a quarter of type 0, and no allocation per frame. Counters: milliseconds and
// allocations per frame.
#include <benchmark/benchmark.h>

// The replaced operator new below is malloc underneath, so free is its match.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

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
#include "assets/slot_operations.h"
#include "core/engine.h"
#include "platform/clock/clock.h"
#include "platform/gfx/recording_device.h"
#include "platform/messages.h"
#include "render/builtin_effects.h"
#include "render/effect_slots.h"
#include "render/render_frame.h"

using namespace qv;

// Every allocation of the process is counted, so the frame can show that it makes none.
std::atomic<long> gAllocations{0};

namespace {

constexpr int kModels = 16;
constexpr int kGridW = 100, kGridH = 50;  // 2 x 100 x 50 = 10,000 triangles, 101 x 51 positions
constexpr int kBones = 4;

// A sheet bent by four bones along its length; vertices between two bones are blended.
void buildSheet(ModelSlot& m) {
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
    m.animated = 1;
    m.rebuild = 1;
}

struct Scene {
    gfx::RecordingDevice device{640, 480};
    FixedClock clock{16.667};
    RecordingMessageSink messages;
    std::unique_ptr<Engine> engine;

    explicit Scene(ShadingType shadingType) {
        device.setRecording(false);
        Platform p;
        p.device = &device;
        p.clock = &clock;
        p.messages = &messages;
        engine = std::make_unique<Engine>(p);
        // The data folder ships the runtime's Bone.fx, as the build's Data/ does.
        const std::filesystem::path data = std::filesystem::temp_directory_path() / "qv-bench-effect-skinning";
        std::filesystem::create_directories(data / "System");
        std::ofstream(data / "System" / "Bone.fx", std::ios::binary) << builtInEffectText(kEffectSlotBone);
        engine->state().dataFolder = data.string();
        for (int i = 0; i < kModels; ++i) {
            Model3_Init(*engine, i);
            ModelSlot& m = *engine->state().modelSlots[i];
            buildSheet(m);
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
    const long before = gAllocations.load();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) scene.frame();
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    state.counters["frame_ms"] = benchmark::Counter(ms, benchmark::Counter::kAvgIterations);
    state.counters["allocations/frame"] =
        static_cast<double>(gAllocations.load() - before) / static_cast<double>(std::max<long>(1, state.iterations()));
}

}  // namespace

void* operator new(std::size_t n) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

BENCHMARK(BM_SkinnedFrame)->ArgName("shading")->Arg(0)->Arg(4)->Unit(benchmark::kMillisecond);
