// Import time of .x files: our importer (file read, parse, model fill, normals) against the Open
// Asset Import Library reading the same files in the same run. The library is opened at run time,
// so nothing else is linked with it; without it only our figures are shown.
#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "assets/import/importers.h"
#include "assets/slot_operations.h"
#include "core/engine.h"
#include "world/model_slot.h"

namespace {

// Times two .x readers on the same inputs: each benchmark takes an index, filePath turns it into a
// path before timing starts, and the timed loop then reads that file again and again. Index -1
// stands for a generated grid that is written to the temporary folder on first use, and the others
// pick an entry of this table. Both benchmarks are registered with the same indices, so their rows
// pair up file by file. The outside library is reached through two function pointers, and its
// benchmark is skipped when either is null.
const char* const kRealFiles[] = {
    "x/assimp/BCN_Epileptic.X", "x/assimp/anim_test.x",       "x/assimp/fromtruespace_bin32.x",
    "x/assimp/test.x",          "x/assimp/test_cube_binary.x", "x/assimp/test_cube_compressed.x",
    "x/assimp/test_cube_text.x", "x/dxsdk/Airplane/airplane 2.x", "x/dxsdk/HDRCubeMap/room.x",
    "x/dxsdk/Tiger/tiger.x",    "x/dxsdk/Tiny/tiny.x",         "x/dxsdk/UI/arrow.x",
    "x/dxsdk/misc/ball.x",      "x/dxsdk/misc/bigship1.x",     "x/dxsdk/misc/cell.x",
    "x/dxsdk/misc/seafloor.x",  "x/dxsdk/misc/skullocc.x",     "x/dxsdk/misc/sphere0.x",
    "x/dxsdk/misc/teapot.x",
};

// A grid of 125 x 200 quads written as 50,000 triangles, with normals, coordinates and a textured
// material, the way exporters write text files.
std::string generatedFile() {
    const auto path = std::filesystem::temp_directory_path() / "qv_bench_grid_50000.x";
    // A file already there is reused as it stands, so a change to the text below takes effect only
    // once the old file is deleted.
    if (std::filesystem::exists(path)) return path.string();
    const int cols = 125, rows = 200;
    std::string s = "xof 0303txt 0032\nFrame Grid {\n FrameTransformMatrix {\n  1.000000,0.000000,0.000000,0.000000,"
                    "0.000000,1.000000,0.000000,0.000000,0.000000,0.000000,1.000000,0.000000,0.000000,0.000000,"
                    "0.000000,1.000000;;\n }\n Mesh GridMesh {\n";
    // Corners outnumber quads by one each way: 126 x 201 = 25,326 vertices.
    const int nv = (cols + 1) * (rows + 1);
    char line[160];
    s += "  " + std::to_string(nv) + ";\n";
    for (int i = 0; i < nv; ++i) {
        // Vertices run row by row. Vertex 127 has x = 1, z = 1 and height 0.05 * (10 % 11) = 0.5.
        const int x = i % (cols + 1), z = i / (cols + 1);
        std::snprintf(line, sizeof line, "  %f;%f;%f;%s\n", x * 0.1, 0.05 * ((x * 7 + z * 3) % 11), z * 0.1,
                      i + 1 < nv ? "," : ";");
        s += line;
    }
    const int nf = cols * rows * 2;
    s += "  " + std::to_string(nf) + ";\n";
    int written = 0;
    for (int z = 0; z < rows; ++z)
        for (int x = 0; x < cols; ++x) {
            // The quad's corners: a and b on row z, c and d on the next. At x = 0, z = 1 they are
            // 126, 127, 252, 253, giving triangles 126,252,127 and 127,252,253, which share the
            // edge b-c.
            const int a = z * (cols + 1) + x, b = a + 1, c = a + cols + 1, d = c + 1;
            // Counted before printing, so that only the last quad reaches nf (50,000) and closes
            // the list with a semicolon.
            written += 2;
            std::snprintf(line, sizeof line, "  3;%d,%d,%d;,\n  3;%d,%d,%d;%s\n", a, c, b, b, c, d,
                          written < nf ? "," : ";");
            s += line;
        }
    s += "  MeshNormals {\n   " + std::to_string(nv) + ";\n";
    for (int i = 0; i < nv; ++i) s += std::string("   0.000000;1.000000;0.000000;") + (i + 1 < nv ? ",\n" : ";\n");
    // Normals have a face list of their own in this format; it repeats the mesh's indices, one
    // normal to each vertex.
    s += "   " + std::to_string(nf) + ";\n";
    written = 0;
    for (int z = 0; z < rows; ++z)
        for (int x = 0; x < cols; ++x) {
            const int a = z * (cols + 1) + x, b = a + 1, c = a + cols + 1, d = c + 1;
            written += 2;
            std::snprintf(line, sizeof line, "   3;%d,%d,%d;,\n   3;%d,%d,%d;%s\n", a, c, b, b, c, d,
                          written < nf ? "," : ";");
            s += line;
        }
    s += "  }\n  MeshTextureCoords {\n   " + std::to_string(nv) + ";\n";
    for (int i = 0; i < nv; ++i) {
        // Dividing by a double keeps the fraction: vertex 127 gets 1/125 = 0.008 and 1/200 =
        // 0.005, and the last column and row reach 1.
        std::snprintf(line, sizeof line, "   %f;%f;%s\n", (i % (cols + 1)) / double(cols), (i / (cols + 1)) / double(rows),
                      i + 1 < nv ? "," : ";");
        s += line;
    }
    // One material and a single face index, 0, which serves for all the faces.
    s += "  }\n  MeshMaterialList {\n   1;\n   1;\n   0;;\n   Material {\n    1.000000;1.000000;1.000000;1.000000;;\n"
         "    10.000000;\n    0.000000;0.000000;0.000000;;\n    0.000000;0.000000;0.000000;;\n"
         "    TextureFilename {\n     \"grid.png\";\n    }\n   }\n  }\n }\n}\n";
    // The temporary stream is flushed and closed at the end of this statement, before the path is
    // handed to a reader.
    std::ofstream(path, std::ios::binary) << s;
    return path.string();
}

std::string filePath(int index) {
    if (index < 0) return generatedFile();
    return std::string(QV_REALDATA_DIR) + "/" + kRealFiles[index];
}

void ourImport(benchmark::State& state) {
    const std::string path = filePath(static_cast<int>(state.range(0)));
    // One engine serves all iterations, so its construction is not timed and each import goes into
    // slot 0 again.
    qv::Engine engine(qv::Platform{});
    for (auto _ : state) {
        if (!qv::importX(engine, 0, path)) state.SkipWithError("import failed");
        benchmark::DoNotOptimize(qv::modelAt(engine, 0)->faceCount);
    }
    state.SetLabel(path.substr(path.find_last_of('/') + 1));
}

// The library's C entry points, found at run time.
struct Library {
    using ImportFile = const void* (*)(const char*, unsigned int);
    using Release = void (*)(const void*);
    void* handle = nullptr;
    ImportFile importFile = nullptr;
    Release release = nullptr;
    Library() {
        // RTLD_NOW resolves the library's symbols here, which keeps that work out of the timed
        // loop.
        handle = dlopen("libassimp.so.5", RTLD_NOW);
        if (!handle) handle = dlopen("libassimp.so", RTLD_NOW);
        if (!handle) return;
        importFile = reinterpret_cast<ImportFile>(dlsym(handle, "aiImportFile"));
        release = reinterpret_cast<Release>(dlsym(handle, "aiReleaseImport"));
    }
};

void libraryRead(benchmark::State& state) {
    static const Library library;  // opened once for the run
    const std::string path = filePath(static_cast<int>(state.range(0)));
    if (!library.importFile || !library.release) {
        state.SkipWithError("libassimp not found");
        // Once the state is skipped, this loop runs zero times.
        for (auto _ : state) {
        }
        return;
    }
    constexpr unsigned kTriangulate = 0x8;  // the same triangle list the engine needs
    for (auto _ : state) {
        const void* scene = library.importFile(path.c_str(), kTriangulate);
        if (!scene) state.SkipWithError("library could not read the file");
        // The scene belongs to the caller, so its release is part of the time measured.
        library.release(scene);
    }
    state.SetLabel(path.substr(path.find_last_of('/') + 1));
}

void allFiles(benchmark::internal::Benchmark* b) {
    b->Arg(-1);
    for (int i = 0; i < static_cast<int>(std::size(kRealFiles)); ++i) b->Arg(i);
    b->Unit(benchmark::kMicrosecond);
}

}  // namespace

BENCHMARK(ourImport)->Apply(allFiles);
BENCHMARK(libraryRead)->Apply(allFiles);
