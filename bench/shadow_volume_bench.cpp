// The stencil shadow volume pass for animated rings of 10,000 triangles each, per frame on one core,
// against the least a volume build must do: every face read once with its corner positions. The volume
// pass stops gathering at 65,000 corner vertices a frame, which 16 such models pass after the third, so
// the walk is measured over as many models as the pass, 16 and 2 (2 stay under the limit: there the
// two compare face for face). Counters: volume vertices and allocations per frame.
#include <benchmark/benchmark.h>

#include "bench/support/counting_new.h"

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>

#include "assets/slot_operations.h"
#include "bench/support/recording_engine.h"
#include "core/engine.h"
#include "base/clock/clock.h"
#include "base/math/d3dx_math.h"
#include "base/gfx/recording_device.h"
#include "base/messages.h"
#include "render/shadow_passes.h"
#include "world/engine_state.h"

using namespace qv;

namespace {

constexpr int kRingSegments = 100, kTubeSegments = 50;  // 2 x 100 x 50 = 10,000 triangles

// A ring (torus) of 10,000 triangles: about half of them face any light.
void buildRing(ModelSlot& m) {
    constexpr float kPi = 3.14159265f;
    for (int i = 0; i < kRingSegments; ++i)
        for (int j = 0; j < kTubeSegments; ++j) {
            const float a = 2 * kPi * i / kRingSegments, b = 2 * kPi * j / kTubeSegments;
            const Vec3 n{std::cos(a) * std::cos(b), std::sin(b), std::sin(a) * std::cos(b)};
            m.positions.push_back(Vec3{std::cos(a) * 2 + n.x * 0.5f, n.y * 0.5f, std::sin(a) * 2 + n.z * 0.5f});
            m.normals.push_back(n);
            m.uvs.push_back(Vec2{});
            m.colours.push_back(Vec4{255, 255, 255, 255});
        }
    m.positionCount = m.normalCount = m.uvCount = m.colourCount = static_cast<int>(m.positions.size());
    m.skinnedPositions = m.positions;
    m.smoothNormals = m.normals;
    auto at = [](int i, int j) { return (i % kRingSegments) * kTubeSegments + j % kTubeSegments; };
    for (int i = 0; i < kRingSegments; ++i)
        for (int j = 0; j < kTubeSegments; ++j) {
            const int tri[2][3] = {{at(i, j), at(i + 1, j), at(i, j + 1)}, {at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)}};
            for (const auto& t : tri) {
                Face f;
                f.cornerCount = 3;
                for (int k = 0; k < 3; ++k) f.corners[k] = Corner{t[k], t[k], t[k], t[k]};
                m.faces.push_back(f);
            }
        }
    m.faceCount = static_cast<int>(m.faces.size());
    m.animated = 1;  // the corners read the skinned positions, sunk along the smooth normals
    m.drawStyle = DrawStyle::ShadowVolume;
}

struct Scene : bench::RecordingEngine {
    explicit Scene(int models) {
        EngineState& st = engine->state();
        st.useStencil = true;
        st.shaderLevel = 5;
        st.lightPosition = Vec3{-500, 500, -500};
        for (int i = 0; i < models; ++i) {
            Model3_Init(*engine, i);
            buildRing(*st.modelSlots[i]);
            ObjectInit(*engine, i);
            st.objectTransforms[i]->world = gfx::MatrixTranslation(static_cast<float>(i % 4) * 6, 0, static_cast<float>(i / 4) * 6);
        }
        drawShadowVolumes(*engine);  // the arrays grow to their room once
    }
};

void BM_ShadowVolumes(benchmark::State& state) {
    Scene scene(static_cast<int>(state.range(0)));
    long vertices = 0;
    const long before = qv::bench::allocationCount.load();
    for (auto _ : state) {
        drawShadowVolumes(*scene.engine);
        benchmark::ClobberMemory();
    }
    const long allocated = qv::bench::allocationCount.load() - before;
    vertices = buildShadowVolumes(*scene.engine);
    state.counters["volume_vertices"] = static_cast<double>(vertices);
    state.counters["allocations_per_frame"] =
        static_cast<double>(allocated) / static_cast<double>(std::max<std::int64_t>(state.iterations(), 1));
}

// Every face of the models read once with its corners' positions, nothing written.
void BM_FaceWalk(benchmark::State& state) {
    const int models = static_cast<int>(state.range(0));
    Scene scene(models);
    for (auto _ : state) {
        float sum = 0;
        for (int i = 0; i < models; ++i) {
            const ModelSlot& m = *scene.engine->state().modelSlots[i];
            const Vec3* p = m.skinnedPositions.data();
            for (const Face& f : m.faces)
                for (int k = 0; k < f.cornerCount; ++k) sum += p[f.corners[k].position].x;
        }
        benchmark::DoNotOptimize(sum);
    }
}

}  // namespace

BENCHMARK(BM_FaceWalk)->ArgName("models")->Arg(16)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShadowVolumes)->ArgName("models")->Arg(16)->Arg(2)->Unit(benchmark::kMillisecond);
