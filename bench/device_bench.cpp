// The device layer against the same draws issued as raw OpenGL calls, both headless on llvmpipe:
// (a) 2,000 user-pointer draws of 12 triangles with state changes between them, (b) one
// 200,000-triangle indexed draw. Counters: triangles/s and seconds per draw call.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/math/d3dx_math.h"
#include "platform/gfx/gl_device.h"
#include "platform/gfx/gl_raw_baseline.h"

using namespace qv;
using namespace qv::gfx;

namespace {

// Runs two workloads, each once through the device layer and once through the raw baseline, with
// meshes and world matrices from the same generators. Each side's scene is built on first use,
// before the timed loop, and then kept in a static for its later benchmark. Device state therefore
// carries over between benchmarks: projection, light and material are set once, while vertex
// format, world matrix, texture and blending are set again in each draw loop. Where no headless
// context can be made, the benchmark is skipped with an error.
constexpr std::uint32_t kWidth = 640, kHeight = 480;
constexpr int kUpDraws = 2000, kUpTriangles = 12;
constexpr int kGridW = 448, kGridH = 224;  // quads: 2 x 448 x 224 = 200,704 triangles

// The field order must match the FVF flags set before DrawPrimitiveUP: position, normal, diffuse,
// specular, one UV pair. A change here needs the same change in the flags.
struct ModelVertex {
    float x, y, z, nx, ny, nz;
    Color diffuse, specular;
    float u, v;
};
// Same rule as ModelVertex, without the specular colour; the vertex buffer's flags and the stream
// stride depend on it.
struct BufferVertex {
    float x, y, z, nx, ny, nz;
    Color diffuse;
    float u, v;
};

// Lays the triangles out unindexed in 4 columns and 3 rows: triangle 7 is in column 3, row 1, at
// (0.9, 0.3). Legs of 0.25 on a 0.3 step leave gaps.
std::vector<ModelVertex> smallMesh() {
    std::vector<ModelVertex> v;
    for (int t = 0; t < kUpTriangles; ++t) {
        const float x = float(t % 4) * 0.3f, y = float(t / 4) * 0.3f;
        v.push_back({x, y, 0, 0, 0, -1, 0xFFC08040, 0xFF000000, 0, 0});
        v.push_back({x + 0.25f, y, 0, 0, 0, -1, 0xFFC08040, 0xFF000000, 1, 0});
        v.push_back({x, y - 0.25f, 0, 0, 0, -1, 0xFFC08040, 0xFF000000, 0, 1});
    }
    return v;
}

// One matrix per draw, 50 to a row: draw 123 is column 23, row 2, at (-0.8, -6.3). At depth 20 the
// device scene's view reaches about 11 sideways and 8.3 up and down, so the meshes stay inside it.
std::vector<Matrix> worlds() {
    std::vector<Matrix> w;
    for (int i = 0; i < kUpDraws; ++i)
        w.push_back(MatrixTranslation(float(i % 50) * 0.4f - 10.0f, float(i / 50) * 0.35f - 7.0f, 20.0f));
    return w;
}

void grid(std::vector<BufferVertex>& vertices, std::vector<std::uint32_t>& indices) {
    for (int y = 0; y <= kGridH; ++y)
        for (int x = 0; x <= kGridW; ++x)
            vertices.push_back({float(x) / kGridW * 16 - 8, 6 - float(y) / kGridH * 12, 0, 0, 0, -1, 0xFF80C0FF,
                                float(x) / kGridW, float(y) / kGridH});
    for (int y = 0; y < kGridH; ++y)
        for (int x = 0; x < kGridW; ++x) {
            // The corners are top left, top right, bottom left and bottom right. A row holds 449
            // vertices, one more than its quads, so quad (1, 2) gets 899, 900, 1348 and 1349. Both
            // triangles wind the same way.
            const std::uint32_t a = std::uint32_t(y * (kGridW + 1) + x), b = a + 1, c = a + kGridW + 1, d = c + 1;
            indices.insert(indices.end(), {a, b, c, b, d, c});
        }
}

struct DeviceScene {
    std::unique_ptr<Device> device;
    Texture* textures[2] = {nullptr, nullptr};
    VertexBuffer* vb = nullptr;
    IndexBuffer* ib = nullptr;
    std::uint32_t triangles = 0;
};

// The device pointer also marks the scene as built, and callers must test it before using anything
// else in the scene.
DeviceScene& deviceScene() {
    static DeviceScene s;
    if (s.device) return s;
    if (const Result made = createHeadlessGlDevice(kWidth, kHeight, s.device); !made) {
        std::fprintf(stderr, "no headless GL: %s\n", made.message.c_str());
        return s;
    }
    Device& d = *s.device;
    for (Texture*& t : s.textures) {
        t = d.CreateTexture(2, 2, 1, Format::A8R8G8B8, false);
        LockedRect r;
        t->LockRect(0, r);
        // 16 bytes are 2 x 2 texels of 4 bytes, all opaque white.
        std::memset(r.bits, 0xFF, 16);
        t->UnlockRect(0);
    }
    std::vector<BufferVertex> v;
    std::vector<std::uint32_t> i;
    grid(v, i);
    s.vb = d.CreateVertexBuffer(std::uint32_t(v.size() * sizeof(BufferVertex)), FvfXyz | FvfNormal | FvfDiffuse | FvfTex1);
    std::memcpy(s.vb->Lock(), v.data(), v.size() * sizeof(BufferVertex));
    s.vb->Unlock();
    // The grid has 449 x 225 = 101,025 vertices, too many for 16-bit indices, hence 4 bytes each.
    s.ib = d.CreateIndexBuffer(std::uint32_t(i.size() * 4), true);
    std::memcpy(s.ib->Lock(), i.data(), i.size() * 4);
    s.ib->Unlock();
    s.triangles = std::uint32_t(i.size() / 3);
    d.SetTransform(TransformState::Projection, MatrixPerspectiveFovLH(3.14159265f / 4, 4.0f / 3.0f, 1.0f, 65000.0f));
    Light l;
    l.type = LightType::Directional;
    l.diffuse = {1, 1, 1, 0};
    // Shines along +z, against the meshes' normals, which point to -z.
    l.direction[2] = 1;
    d.SetLight(1, l);
    d.LightEnable(1, true);
    Material m;
    m.diffuse = m.ambient = {1, 1, 1, 1};
    d.SetMaterial(m);
    d.SetRenderState(RenderState::Ambient, 0x00202020);
    d.SetRenderState(RenderState::CullMode, CullNone);
    return s;
}

RawGlBaseline* rawBaseline() {
    static std::unique_ptr<RawGlBaseline> raw;
    if (raw) return raw.get();
    if (const Result made = RawGlBaseline::create(kWidth, kHeight, raw); !made) {
        std::fprintf(stderr, "no headless GL: %s\n", made.message.c_str());
        return nullptr;
    }
    std::vector<BufferVertex> v;
    std::vector<std::uint32_t> i;
    grid(v, i);
    // The vertices are given as a size in bytes, the indices as a count.
    raw->setMesh(v.data(), std::uint32_t(v.size() * sizeof(BufferVertex)), i.data(), std::uint32_t(i.size()));
    return raw.get();
}

// Both amounts are per iteration. The inverted rate gives time per call: 2,000 calls in a 10 ms
// iteration come out as 5 microseconds.
void counters(benchmark::State& state, double calls, double triangles) {
    state.counters["triangles/s"] = benchmark::Counter(triangles * double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["s/call"] = benchmark::Counter(calls * double(state.iterations()),
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_Device_UserPointerDraws(benchmark::State& state) {
    DeviceScene& s = deviceScene();
    if (!s.device) return state.SkipWithError("no headless GL");
    Device& d = *s.device;
    const std::vector<ModelVertex> mesh = smallMesh();
    const std::vector<Matrix> w = worlds();
    for (auto _ : state) {
        d.Clear(ClearTarget | ClearZBuffer, 0xFF808080, 1.0f, 0);
        d.BeginScene();
        d.SetFVF(FvfXyz | FvfNormal | FvfDiffuse | FvfSpecular | FvfTex1);
        for (int i = 0; i < kUpDraws; ++i) {
            d.SetTransform(TransformState::World, w[std::size_t(i)]);
            // Texture and blending both flip with the parity of i, so no draw repeats the state of
            // the one before, even across frames: draw 1999 is odd and the next is 0.
            d.SetTexture(0, s.textures[i & 1]);
            d.SetRenderState(RenderState::AlphaBlendEnable, i & 1);
            d.DrawPrimitiveUP(PrimitiveType::TriangleList, kUpTriangles, mesh.data(), sizeof(ModelVertex));
        }
        d.EndScene();
        // Inside the timed loop, so the time spent finishing counts towards the frame that issued
        // the work.
        finishCurrentGl();
    }
    d.Present();
    std::uint32_t fw = 0, fh = 0;
    std::vector<std::uint8_t> px;
    if (d.ReadBackBuffer(fw, fh, px)) {
        std::size_t drawn = 0;
        // The clear colour has 0x80 in red, green and blue, so a first byte other than that marks
        // a drawn pixel. A drawn pixel that happens to hold 0x80 there is not counted.
        for (std::size_t i = 0; i < px.size(); i += 4) drawn += px[i] != 0x80 ? 1 : 0;
        state.counters["pixels drawn"] = double(drawn);
    }
    counters(state, kUpDraws, double(kUpDraws) * kUpTriangles);
}

void BM_RawGl_UserPointerDraws(benchmark::State& state) {
    RawGlBaseline* raw = rawBaseline();
    if (!raw) return state.SkipWithError("no headless GL");
    const std::vector<ModelVertex> mesh = smallMesh();
    const std::vector<Matrix> w = worlds();
    for (auto _ : state) {
        raw->beginFrame();
        for (int i = 0; i < kUpDraws; ++i)
            raw->drawUserVertices(mesh.data(), std::uint32_t(mesh.size()), w[std::size_t(i)], i & 1, (i & 1) != 0);
        raw->endFrame();
    }
    counters(state, kUpDraws, double(kUpDraws) * kUpTriangles);
}

void BM_Device_IndexedDraw200k(benchmark::State& state) {
    DeviceScene& s = deviceScene();
    if (!s.device) return state.SkipWithError("no headless GL");
    Device& d = *s.device;
    const Matrix world = MatrixTranslation(0, 0, 10);
    for (auto _ : state) {
        d.Clear(ClearTarget | ClearZBuffer, 0xFF808080, 1.0f, 0);
        d.BeginScene();
        d.SetFVF(FvfXyz | FvfNormal | FvfDiffuse | FvfTex1);
        d.SetTransform(TransformState::World, world);
        d.SetTexture(0, s.textures[0]);
        // Needed because the user-pointer benchmark ends on an odd draw, which leaves blending on.
        d.SetRenderState(RenderState::AlphaBlendEnable, 0);
        d.SetStreamSource(0, s.vb, 0, sizeof(BufferVertex));
        d.SetIndices(s.ib);
        d.DrawIndexedPrimitive(PrimitiveType::TriangleList, 0, 0, (kGridW + 1) * (kGridH + 1), 0, s.triangles);
        d.EndScene();
        finishCurrentGl();
    }
    counters(state, 1, s.triangles);
}

void BM_RawGl_IndexedDraw200k(benchmark::State& state) {
    RawGlBaseline* raw = rawBaseline();
    if (!raw) return state.SkipWithError("no headless GL");
    const Matrix world = MatrixTranslation(0, 0, 10);
    for (auto _ : state) {
        raw->beginFrame();
        raw->drawMesh(world);
        raw->endFrame();
    }
    counters(state, 1, 2.0 * kGridW * kGridH);
}

// Wall time is used because llvmpipe rasterises on worker threads, whose work the main thread's
// CPU time would miss.
BENCHMARK(BM_Device_UserPointerDraws)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RawGl_UserPointerDraws)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Device_IndexedDraw200k)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RawGl_IndexedDraw200k)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
