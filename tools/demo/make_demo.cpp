// Makes the bundled demo content: in the data folder the demo movie (Movie.ZKV chaining to
// Demo/Scene2.ZKV) with the figure, title picture, chime and theme under Demo/; and in the script demo's
// own folder the script program Program.ZKS, from its source text, with the figure beside it.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "world/model_slot.h"
#include "platform/fs/safe_write.h"
#include "tools/demo/demo_movie.h"
#include "tools/demo_anim2d.h"
#include "tools/demo_figure.h"
#include "tools/demo_surfaces.h"
#include "tools/image_writers.h"
#include "tools/zks_assembler.h"
#include "tools/zks_writer.h"
#include "tools/zkv_writer.h"
#include "tools/zkp_writer.h"

namespace {

bool writeFile(const std::filesystem::path& path, const std::string& bytes) {
    const qv::Result written = qv::writeFileSafely(path.string(), bytes);
    if (!written) std::fprintf(stderr, "qv_make_demo: %s\n", written.message.c_str());
    return written.ok();
}

// The figure and its texture under folder/Demo.
bool writeFigure(const std::filesystem::path& folder) {
    std::error_code ec;
    std::filesystem::create_directories(folder / "Demo", ec);
    int w = 0, h = 0;
    const auto texels = qv::demoFigureTexture(w, h);
    if (!writeFile(folder / "Demo" / "figure.zki", qv::writeZki(w, h, texels))) return false;
    auto figure = std::make_unique<qv::ModelSlot>();
    qv::buildDemoFigure(*figure, "Demo\\figure.zki");
    const qv::Result written = qv::writeZkpFile(*figure, 2006000, (folder / "Demo" / "figure.zkp").string());
    if (!written) std::fprintf(stderr, "qv_make_demo: %s\n", written.message.c_str());
    return written.ok();
}

bool writeModel(const qv::ModelSlot& model, const std::filesystem::path& path) {
    const qv::Result written = qv::writeZkpFile(model, 2006000, path.string());
    if (!written) std::fprintf(stderr, "qv_make_demo: %s\n", written.message.c_str());
    return written.ok();
}

// The curved ball and the raised ground of the scene, with the ground's height map and colours.
bool writeSurfaces(const std::filesystem::path& data) {
    int w = 0, h = 0;
    const auto heights = qv::groundHeightMap(w, h);
    if (!writeFile(data / "Demo" / "height.zki", qv::writeZki(w, h, heights))) return false;
    const auto colours = qv::groundColours(w, h);
    if (!writeFile(data / "Demo" / "ground.zki", qv::writeZki(w, h, colours))) return false;
    auto ball = std::make_unique<qv::ModelSlot>();
    qv::buildCurvedBall(*ball);
    auto ground = std::make_unique<qv::ModelSlot>();
    qv::buildDisplacedGround(*ground, "Demo\\height.zki", "Demo\\ground.zki");
    return writeModel(*ball, data / "Demo" / "ball.zkp") && writeModel(*ground, data / "Demo" / "ground.zkp");
}

bool writeMovie(const std::filesystem::path& data) {
    int w = 0, h = 0;
    const auto title = qv::demo::titlePicture(w, h);
    return writeSurfaces(data) && writeFile(data / "Movie.ZKV", qv::writeZkv(qv::demo::openingMovie())) &&
           writeFile(data / "Demo" / "Scene2.ZKV", qv::writeZkv(qv::demo::sceneMovie())) &&
           writeFile(data / "Demo" / "title.zki", qv::writeZki(w, h, title)) &&
           writeFile(data / "Demo" / "chime.wav", qv::demo::chimeWav()) &&
           writeFile(data / "Demo" / "theme.mid", qv::demo::themeMidi());
}

}  // namespace

int main(int argc, char** argv) {
    std::string outDir, scriptDir, source, startDir;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        if (a == "--out") outDir = argv[i + 1];
        else if (a == "--source") source = argv[i + 1];
        else if (a == "--script-out") scriptDir = argv[i + 1];
        else if (a == "--start-out") startDir = argv[i + 1];
    }
    if (outDir.empty()) {
        std::fprintf(stderr,
                     "usage: qv_make_demo --out DATA_DIR [--script-out DIR --source PROGRAM_SOURCE] "
                     "[--start-out START_DATA_DIR]\n");
        return 2;
    }
    const std::filesystem::path out(outDir);
    const std::filesystem::path script(scriptDir.empty() ? outDir : scriptDir);
    if (!writeFigure(out) || !writeMovie(out)) {
        std::fprintf(stderr, "qv_make_demo: cannot write the demo movie into %s\n", out.c_str());
        return 1;
    }
    if (!source.empty() && !writeFigure(script)) {
        std::fprintf(stderr, "qv_make_demo: cannot write the figure into %s\n", script.c_str());
        return 1;
    }
    std::string anim2dError;
    if (!qv::writeDemoAnim2dContent(outDir, startDir, anim2dError)) {
        std::fprintf(stderr, "qv_make_demo: %s\n", anim2dError.c_str());
        return 1;
    }
    if (!source.empty()) {
        std::ifstream in(source, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        qv::ZksFile program;
        std::string error;
        if (!in.good() && !in.eof()) {
            std::fprintf(stderr, "qv_make_demo: cannot read %s\n", source.c_str());
            return 1;
        }
        if (!qv::assembleZks(text, program, error)) {
            std::fprintf(stderr, "%s: %s\n", source.c_str(), error.c_str());
            return 1;
        }
        if (!writeFile(script / "Program.ZKS", qv::writeZks(program))) {
            std::fprintf(stderr, "qv_make_demo: cannot write Program.ZKS\n");
            return 1;
        }
    }
    return 0;
}
