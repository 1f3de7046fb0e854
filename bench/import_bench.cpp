// Import time of the MQO, LWO and DXF readers against the Open Asset Import Library reading the same
// files in the same run: the real files, and generated documents of about 50,000 faces.
// Figures to compare: Quorvane/<set> against Assimp/<set> (the library reads LWO and DXF, not MQO).
#include <benchmark/benchmark.h>

#include <assimp/Importer.hpp>
#include <assimp/scene.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "assets/import/importers.h"
#include "assets/slot_operations.h"
#include "core/engine.h"
#include "base/clock/clock.h"
#include "world/model_slot.h"

namespace {

namespace fs = std::filesystem;

// Times two model readers over the same sets of files, one benchmark per reader and set. The sets
// are lists of real files that `realPaths` narrows to those on disk, and large grids that
// `largeMqo` and `largeDxf` write once to a temporary folder. `registerAll` prepares the sets and
// hands each to `runQuorvane` or `runAssimp`, which read the whole set in each iteration. It runs
// while the program's globals are initialised, so checking and generating files falls outside the
// measured loops.
const std::vector<std::string> kRealLwo = {
    "lwo/assimp/ConcavePolygon.lwo", "lwo/assimp/bluewithcylindrictexz.lwo", "lwo/assimp/sphere_with_mat_gloss_10pc.lwo",
    "lwo/assimp/sphere_with_mat_gloss_50pc.lwo", "lwo/java3d/greenball.lwo", "lwo/nangtani/box0.5.lwo",
    "lwo/nangtani/box1.5.lwo"};
const std::vector<std::string> kRealDxf = {
    "dxf/assimp/lineTest.dxf", "dxf/assimp/rifle.dxf", "dxf/ezdxf/3dface.dxf", "dxf/ezdxf/Minimal_DXF_AC1006.dxf",
    "dxf/libredwg/2000/entities-3d.dxf", "dxf/libredwg/example_r14.dxf", "dxf/libredwg/r10/entities.dxf",
    "dxf/libredwg/r11/entities-3d.dxf"};
const std::vector<std::string> kRealMqo = {
    "mqo/gorya/arrow.mqo", "mqo/pymeshio/cube.mqo", "mqo/wanwan/medaka/medaka.mqo", "mqo-crlf/garlic/d-chan.mqo",
    "mqo-crlf/garlic/dsan.mqo", "mqo-crlf/kattun/room.mqo", "mqo-crlf/kattun/maid_rightleg.mqo",
    "mqo-crlf/psc/mug.mqo", "mqo-crlf/psc/torus.mqo", "mqo-crlf/wertrain/soldier/soldier.mqo"};

// Files that are absent are dropped without a message. If none is left the result is empty, and
// the benchmark given it reports "no files".
std::vector<std::string> realPaths(const std::vector<std::string>& names) {
    std::vector<std::string> out;
    for (const auto& n : names) {
        const std::string p = std::string(QV_REALDATA_DIR) + "/" + n;
        if (fs::exists(p)) out.push_back(p);
    }
    return out;
}

// The folder name is fixed, so the generated files outlive the process and later runs find them.
fs::path generatedFolder() {
    fs::path dir = fs::temp_directory_path() / "qv_import_bench";
    fs::create_directories(dir);
    return dir;
}

// A textured grid of 125 x 200 quads cut into 50,000 triangles.
std::string largeMqo() {
    const fs::path path = generatedFolder() / "grid50k.mqo";
    // A file already there is used as it is: a change to the generator below takes effect only
    // once the old file is deleted.
    if (fs::exists(path)) return path.string();
    constexpr int W = 125, H = 200;
    std::string s = "Metasequoia Document\r\nFormat Text Ver 1.0\r\n\r\n";
    s += "Material 2 {\r\n\t\"a\" col(1.000 0.800 0.600 1.000) dif(0.800) tex(\"grid.bmp\")\r\n\t\"b\" col(0.200 0.400 0.600 1.000)\r\n}\r\n";
    // The declared count must match the rows written below: 126 x 201 = 25,326 vertices, one more
    // than the quads each way.
    s += "Object \"grid\" {\r\n\tvisible 15\r\n\tvertex " + std::to_string((W + 1) * (H + 1)) + " {\r\n";
    char line[256];
    for (int y = 0; y <= H; ++y) {
        for (int x = 0; x <= W; ++x) {
            // The height steps from 0 to 8 in halves, so the grid is not flat.
            std::snprintf(line, sizeof line, "\t\t%.4f %.4f %.4f\r\n", x * 10.0, y * 10.0, (x * y % 17) * 0.5);
            s += line;
        }
    }
    s += "\t}\r\n\tface " + std::to_string(W * H * 2) + " {\r\n";
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            // Vertices are numbered row by row, 126 to a row, and a, b, c, d go round the quad.
            // For x = 3, y = 2: a = 255, b = 256, c = 382, d = 381.
            const int a = y * (W + 1) + x, b = a + 1, c = a + W + 2, d = a + W + 1;
            // The two materials alternate like a chessboard, and both triangles of a quad share
            // one.
            const int m = (x + y) % 2;
            std::snprintf(line, sizeof line, "\t\t3 V(%d %d %d) M(%d) UV(%.5f %.5f %.5f %.5f %.5f %.5f)\r\n", a, b, c, m,
                          x / double(W), y / double(H), (x + 1) / double(W), y / double(H), (x + 1) / double(W),
                          (y + 1) / double(H));
            s += line;
            // The second triangle shares the diagonal a-c with the first; its UV pairs follow the
            // same corner order, a, c, d.
            std::snprintf(line, sizeof line, "\t\t3 V(%d %d %d) M(%d) UV(%.5f %.5f %.5f %.5f %.5f %.5f)\r\n", a, c, d, m,
                          x / double(W), y / double(H), (x + 1) / double(W), (y + 1) / double(H), x / double(W),
                          (y + 1) / double(H));
            s += line;
        }
    }
    s += "\t}\r\n}\r\nEof\r\n";
    std::ofstream(path, std::ios::binary) << s;
    return path.string();
}

// 50,000 3DFACE entities in an entities section, written as CAD programs write them.
std::string largeDxf() {
    const fs::path path = generatedFolder() / "faces50k.dxf";
    if (fs::exists(path)) return path.string();
    std::string s = "  0\nSECTION\n  2\nENTITIES\n";
    char line[64];
    for (int f = 0; f < 50000; ++f) {
        // The division is between integers, so faces fill rows of 250 unit squares: face 503 lies
        // at x = 3, y = 2.
        const double x = f % 250, y = f / 250;
        const double px[4] = {x, x + 1, x + 1, x}, py[4] = {y, y, y + 1, y + 1};
        s += "  0\n3DFACE\n  8\n0\n";
        for (int c = 0; c < 4; ++c) {
            // The corner number completes the group code: corner 2 writes its x, y and z under 12,
            // 22 and 32.
            std::snprintf(line, sizeof line, " 1%d\n%.6f\n 2%d\n%.6f\n 3%d\n%.6f\n", c, px[c], c, py[c], c,
                          (c * f % 7) * 0.25);
            s += line;
        }
    }
    s += "  0\nENDSEC\n  0\nEOF\n";
    std::ofstream(path, std::ios::binary) << s;
    return path.string();
}

using ImportFn = bool (*)(qv::EngineContext&, int, const std::string&);

void runQuorvane(benchmark::State& state, const std::vector<std::string>& paths, ImportFn import) {
    // The engine is given the clock's address, so the clock is declared first and destroyed last.
    qv::FixedClock clock(16.667);
    qv::Engine engine(qv::Platform{nullptr, nullptr, &clock, nullptr, nullptr});
    if (paths.empty()) state.SkipWithError("no files");
    long faces = 0;
    for (auto _ : state) {
        for (const auto& p : paths) {
            // Every file goes into slot 0 of the one engine, which is built outside the timed
            // loop.
            if (!import(engine, 0, p)) state.SkipWithError(("import failed: " + p).c_str());
            faces += qv::modelAt(engine, 0)->faceCount;
        }
    }
    // The sum covers all iterations; kAvgIterations divides it, giving the faces of one pass over
    // the set.
    state.counters["faces"] = benchmark::Counter(static_cast<double>(faces), benchmark::Counter::kAvgIterations);
}

// With `failureAllowed` a refused file still counts its time: the library's LWO reader here reads
// every early-layout file whole and then gives up ("Unable to build a valid node graph").
void runAssimp(benchmark::State& state, const std::vector<std::string>& paths, bool failureAllowed = false) {
    if (paths.empty()) state.SkipWithError("no files");
    long faces = 0;
    for (auto _ : state) {
        for (const auto& p : paths) {
            // The importer owns the scene it returns, so a new one per file also puts freeing the
            // scene into the measured time.
            Assimp::Importer importer;
            // Flags of 0 ask for no post-processing, so faces are counted as the reader delivers
            // them, not triangulated.
            const aiScene* scene = importer.ReadFile(p, 0);
            // A refused file adds time but no faces, so the "faces" counter may be lower here than
            // for the other reader.
            if (!scene && failureAllowed) continue;
            if (!scene) {
                state.SkipWithError(("assimp failed: " + p).c_str());
                break;
            }
            for (unsigned m = 0; m < scene->mNumMeshes; ++m) faces += scene->mMeshes[m]->mNumFaces;
        }
    }
    state.counters["faces"] = benchmark::Counter(static_cast<double>(faces), benchmark::Counter::kAvgIterations);
}

// The files both readers accept, so both sides of a comparison read the same files.
std::vector<std::string> readByAssimp(const std::vector<std::string>& paths) {
    std::vector<std::string> out;
    for (const auto& p : paths) {
        Assimp::Importer importer;
        // Only the library is asked here; a file that Quorvane refuses shows up as an error in
        // `runQuorvane`.
        if (importer.ReadFile(p, 0)) out.push_back(p);
        else std::fprintf(stderr, "left out (the library refuses it): %s\n", p.c_str());
    }
    return out;
}

// The lambdas run long after this function has returned, so they must capture the path lists by
// value.
void registerAll() {
    // The LWO list is not filtered by the library, which is why its benchmark below passes true
    // for `failureAllowed`; the DXF list is filtered, so there a refusal is an error.
    const auto lwo = realPaths(kRealLwo), dxf = readByAssimp(realPaths(kRealDxf));
    const auto mqo = realPaths(kRealMqo);
    benchmark::RegisterBenchmark("Quorvane/RealLwo", [=](benchmark::State& s) { runQuorvane(s, lwo, qv::importLwo); })
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("Assimp/RealLwo", [=](benchmark::State& s) { runAssimp(s, lwo, true); })
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("Quorvane/RealDxf", [=](benchmark::State& s) { runQuorvane(s, dxf, qv::importDxf); })
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("Assimp/RealDxf", [=](benchmark::State& s) { runAssimp(s, dxf); })
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("Quorvane/RealMqo", [=](benchmark::State& s) { runQuorvane(s, mqo, qv::importMqo); })
        ->Unit(benchmark::kMicrosecond);
    const std::vector<std::string> bigDxf{largeDxf()}, bigMqo{largeMqo()};
    benchmark::RegisterBenchmark("Quorvane/Dxf50k", [=](benchmark::State& s) { runQuorvane(s, bigDxf, qv::importDxf); })
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Assimp/Dxf50k", [=](benchmark::State& s) { runAssimp(s, bigDxf); })
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Quorvane/Mqo50k", [=](benchmark::State& s) { runQuorvane(s, bigMqo, qv::importMqo); })
        ->Unit(benchmark::kMillisecond);
}

// The initialiser is run for its side effect, and the comma yields the 0 that is stored. It must
// stay below the file lists, since globals of one source file are initialised in the order they
// are defined.
const int kRegistered = (registerAll(), 0);

}  // namespace
