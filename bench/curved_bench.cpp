// Curved triangles on the processor: a 2,000-triangle group (a sphere of bent normals) tessellated at 13
// segments into the drawer's batch array, against copying the same number of vertices into that array
// (the memory floor). Counters: output vertices (three per small triangle) and patch points per second.
// The whole draw of a display-mode-5 group at the finest level (9 segments) into a device that does not
// record follows, per frame.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "assets/slot_operations.h"
#include "core/engine.h"
#include "base/clock/clock.h"
#include "base/gfx/recording_device.h"
#include "base/messages.h"
#include "render/curved_triangles.h"
#include "render/model_drawing.h"
#include "world/engine_state.h"

using namespace qv;

namespace {

constexpr int kRings = 20, kSegments = 50;  // 2 x 20 x 50 = 2,000 triangles
constexpr float kPi = 3.14159265f;

Vec3 spherePoint(int ring, int segment) {
    const float a = kPi * ring / kRings, b = 2 * kPi * segment / kSegments;
    return {std::sin(a) * std::cos(b), std::cos(a), std::sin(a) * std::sin(b)};
}

// The sphere's triangles as the processor expansion writes them: position, its normal, colour, UV.
std::vector<ModelVertex> sphereTriangles() {
    std::vector<ModelVertex> out;
    auto vertex = [](int ring, int segment) {
        const Vec3 p = spherePoint(ring, segment);
        ModelVertex v{};
        v.x = p.x, v.y = p.y, v.z = p.z, v.nx = p.x, v.ny = p.y, v.nz = p.z;
        v.diffuse = 0xFF000000u | static_cast<std::uint32_t>(ring * 12) << 16 | static_cast<std::uint32_t>(segment * 5);
        v.specular = 0xFF404040u;
        v.u = static_cast<float>(segment) / kSegments, v.v = static_cast<float>(ring) / kRings;
        return v;
    };
    for (int r = 0; r < kRings; ++r)
        for (int s = 0; s < kSegments; ++s) {
            const int quad[4][2] = {{r, s}, {r, s + 1}, {r + 1, s + 1}, {r + 1, s}};
            for (const int k : {0, 1, 2, 0, 2, 3}) out.push_back(vertex(quad[k][0], quad[k][1]));
        }
    return out;
}

CurvedTriangleTables& tables() {
    static CurvedTriangleTables t;
    if (!buildTessellationTables(t)) std::abort();
    return t;
}

void BM_CurvedTessellation13(benchmark::State& state) {
    const std::vector<ModelVertex> source = sphereTriangles();
    CurvedTriangleTables& t = tables();
    const TessellationTable& table = *t.forSegments(kMaxCurvedSegments);
    std::size_t written = 0;
    for (auto _ : state) {
        std::size_t next = 0;
        while (next < source.size() / 3) {
            const std::size_t n = tessellateCurvedTriangles(table, source.data(), source.size(), next, t.points.data(),
                                                            t.batch.data(), t.batch.size());
            benchmark::DoNotOptimize(t.batch.data());
            benchmark::ClobberMemory();
            written += n;
        }
    }
    const double patches = static_cast<double>(state.iterations()) * static_cast<double>(source.size() / 3);
    state.counters["vertices/s"] = benchmark::Counter(static_cast<double>(written), benchmark::Counter::kIsRate);
    state.counters["points/s"] = benchmark::Counter(patches * table.pointCount(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CurvedTessellation13)->Unit(benchmark::kMillisecond);

// The same number of vertices copied into the batch array, a patch's worth at a time from its corners.
void BM_CopyBaseline(benchmark::State& state) {
    const std::vector<ModelVertex> source = sphereTriangles();
    CurvedTriangleTables& t = tables();
    const std::size_t perPatch = t.forSegments(kMaxCurvedSegments)->indices.size();
    std::size_t written = 0;
    for (auto _ : state) {
        std::size_t at = 0;
        for (std::size_t tri = 0; tri < source.size() / 3; ++tri) {
            if (at + perPatch > t.batch.size()) {
                benchmark::ClobberMemory();
                at = 0;
            }
            for (std::size_t i = 0; i < perPatch; ++i) t.batch[at + i] = source[3 * tri + i % 3];
            at += perPatch;
            written += perPatch;
        }
        benchmark::DoNotOptimize(t.batch.data());
        benchmark::ClobberMemory();
    }
    state.counters["vertices/s"] = benchmark::Counter(static_cast<double>(written), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CopyBaseline)->Unit(benchmark::kMillisecond);

// One frame's object pass over the sphere as a display-mode-5 group at subdivision level 8.
void BM_CurvedGroupDraw(benchmark::State& state) {
    gfx::RecordingDevice device(640, 480);
    device.setRecording(false);
    FixedClock clock(16.0);
    RecordingMessageSink messages;
    RecordingLogSink notices;
    Platform p;
    p.device = &device;
    p.clock = &clock;
    p.messages = &messages;
    p.notices = &notices;
    Engine engine(p);
    Model3_Init(engine, 0);
    ModelSlot& m = *engine.state().modelSlots[0];
    for (int r = 0; r <= kRings; ++r)
        for (int s = 0; s <= kSegments; ++s) {
            const Vec3 v = spherePoint(r, s);
            m.positions.push_back(v);
            m.normals.push_back(v);
            m.uvs.push_back(Vec2{static_cast<float>(s) / kSegments, static_cast<float>(r) / kRings});
            m.colours.push_back(Vec4{255, 255, 255, 255});
        }
    m.positionCount = m.normalCount = m.uvCount = m.colourCount = static_cast<int>(m.positions.size());
    for (int r = 0; r < kRings; ++r)
        for (int s = 0; s < kSegments; ++s) {
            const int p0 = r * (kSegments + 1) + s, p1 = p0 + 1, p2 = p0 + kSegments + 2, p3 = p0 + kSegments + 1;
            for (const auto& tri : {std::array<int, 3>{p0, p1, p2}, std::array<int, 3>{p0, p2, p3}}) {
                Face f;
                f.cornerCount = 3;
                for (int k = 0; k < 3; ++k) f.corners[k] = Corner{tri[k], tri[k], tri[k], tri[k]};
                m.faces.push_back(f);
            }
        }
    m.faceCount = static_cast<int>(m.faces.size());
    m.groups[0].displayMode = DisplayMode::Curved;
    m.subdivisionLevel = 8;
    ObjectInit(engine, 0);
    for (auto _ : state) drawObjects(engine);
    state.counters["vertices/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * m.faceCount * 81 * 3,
                                                      benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CurvedGroupDraw)->Unit(benchmark::kMillisecond);

}  // namespace
