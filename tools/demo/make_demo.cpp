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
#include "tools/demo/demo_stage.h"
#include "tools/demo/demo_shapes.h"
#include "platform/gfx/jpeg_file.h"
#include "platform/gfx/png_file.h"
#include "render/showcase_effects.h"
#include "tools/demo/showcase_pictures.h"
#include "tools/demo/teapot_mesh.h"
#include "tools/writers/x_writer.h"
#include "tools/demo/demo_anim2d.h"
#include "tools/demo/demo_figure.h"
#include "tools/demo/demo_surfaces.h"
#include "tools/writers/image_writers.h"
#include "tools/demo/system_effects.h"
#include "tools/writers/zks_assembler.h"
#include "tools/writers/zks_writer.h"
#include "tools/writers/zkv_writer.h"
#include "tools/writers/zkp_writer.h"

namespace {

// Prints the reason for a failed write here, so callers only pass the false on, and main adds one
// line naming the folder. The path goes through a narrow string because writeFileSafely is given
// one.
bool writeFile(const std::filesystem::path& path, const std::string& bytes) {
    const qv::Result written = qv::writeFileSafely(path.string(), bytes);
    if (!written) std::fprintf(stderr, "qv_make_demo: %s\n", written.message.c_str());
    return written.ok();
}

// The figure and its texture under folder/Demo.
bool writeFigure(const std::filesystem::path& folder) {
    std::error_code ec;
    // With an error code the call does not throw, and the code is not looked at. What ends the
    // function early is a write that fails afterwards.
    std::filesystem::create_directories(folder / "Demo", ec);
    int w = 0, h = 0;
    // The call fills w and h, so it stands in a statement of its own. Nested in the argument list
    // of writeZki, it might run after w and h had been read, since C++ leaves the order of
    // arguments open.
    const auto texels = qv::tools::demoFigureTexture(w, h);
    if (!writeFile(folder / "Demo" / "figure.zki", qv::tools::writeZki(w, h, texels))) return false;
    auto figure = std::make_unique<qv::ModelSlot>();
    // The model refers to its texture by a path relative to the data folder, with a backslash. It
    // must keep naming the file written just above as folder/Demo/figure.zki.
    qv::tools::buildDemoFigure(*figure, "Demo\\figure.zki");
    const qv::Result written = qv::tools::writeZkpFile(*figure, 2006000, (folder / "Demo" / "figure.zkp").string());
    if (!written) std::fprintf(stderr, "qv_make_demo: %s\n", written.message.c_str());
    return written.ok();
}

// Shared by the stage, the surfaces and the shadow scene. Like writeFile it prints the reason
// itself, so a false from here needs no further detail from the caller.
bool writeModel(const qv::ModelSlot& model, const std::filesystem::path& path) {
    const qv::Result written = qv::tools::writeZkpFile(model, 2006000, path.string());
    if (!written) std::fprintf(stderr, "qv_make_demo: %s\n", written.message.c_str());
    return written.ok();
}

// The stage of the demo movie and its texture under data/Demo.
bool writeStage(const std::filesystem::path& data) {
    // Makes no folder: main runs writeFigure on the same data folder first, and that creates Demo.
    int w = 0, h = 0;
    const auto texels = qv::tools::stageTexture(w, h);
    if (!writeFile(data / "Demo" / "stage.zki", qv::tools::writeZki(w, h, texels))) return false;
    auto stage = std::make_unique<qv::ModelSlot>();
    qv::tools::buildStage(*stage, "Demo\\stage.zki");
    return writeModel(*stage, data / "Demo" / "stage.zkp");
}

// The curved ball and the raised ground of the scene, with the ground's height map and colours.
bool writeSurfaces(const std::filesystem::path& data) {
    int w = 0, h = 0;
    const auto heights = qv::tools::groundHeightMap(w, h);
    if (!writeFile(data / "Demo" / "height.zki", qv::tools::writeZki(w, h, heights))) return false;
    // Reuses w and h, which now take the size of the colour picture. The height map therefore has
    // to be encoded before this call, while they still hold its own size.
    const auto colours = qv::tools::groundColours(w, h);
    if (!writeFile(data / "Demo" / "ground.zki", qv::tools::writeZki(w, h, colours))) return false;
    auto ball = std::make_unique<qv::ModelSlot>();
    qv::tools::buildCurvedBall(*ball);
    auto ground = std::make_unique<qv::ModelSlot>();
    qv::tools::buildDisplacedGround(*ground, "Demo\\height.zki", "Demo\\ground.zki");
    // The && stops at the first failure, so when ball.zkp cannot be written ground.zkp is not
    // tried. Files already written stay in place.
    return writeModel(*ball, data / "Demo" / "ball.zkp") && writeModel(*ground, data / "Demo" / "ground.zkp");
}

// The shapes of the shadow scene under folder/Demo, and the blob shadow picture under folder/System.
bool writeShadowScene(const std::filesystem::path& folder) {
    std::error_code ec;
    std::filesystem::create_directories(folder / "System", ec);
    std::filesystem::create_directories(folder / "Demo", ec);
    // One constant goes to both the picture and the encoder, because the encoder has to be told
    // the size the pixels were made with.
    const int blobSize = 64;
    std::string png;
    // The || runs the encoder first, so png is filled before writeFile reads it, and a failed
    // encoding writes nothing.
    if (!qv::gfx::encodePng(blobSize, blobSize, qv::tools::blobShadowPicture(blobSize), png) ||
        !writeFile(folder / "System" / "shadow2d.png", png))
        return false;
    int w = 0, h = 0;
    const auto texels = qv::tools::floorTexture(w, h);
    if (!writeFile(folder / "Demo" / "floor.zki", qv::tools::writeZki(w, h, texels))) return false;
    auto floor = std::make_unique<qv::ModelSlot>();
    qv::tools::buildFloor(*floor, 14.0f, -0.05f, "Demo\\floor.zki");
    auto box = std::make_unique<qv::ModelSlot>();
    // Both boxes get this colour and the same first size of 2.0, so the plain and the tilted one
    // match.
    const float boxColour[3] = {200, 120, 60};
    qv::tools::buildBox(*box, 2.0f, boxColour);
    auto tilted = std::make_unique<qv::ModelSlot>();
    qv::tools::buildTiltedBox(*tilted, 2.0f, 3.0f, 35.0f, boxColour);
    auto outlined = std::make_unique<qv::ModelSlot>();
    // Names the texture that writeFigure produces; this function does not write that file itself.
    qv::tools::buildOutlinedFigure(*outlined, "Demo\\figure.zki");
    const std::filesystem::path demo = folder / "Demo";
    return writeModel(*floor, demo / "floor.zkp") && writeModel(*box, demo / "box.zkp") &&
           writeModel(*tilted, demo / "box_tilted.zkp") && writeModel(*outlined, demo / "figure_outlined.zkp");
}

// The normal-map showcases' folders: Bump (the teapot, its decal and normal map) and BumpGround (the
// ground, its stone colour and normal map), with the teapot's Bump.fx; the ground's effect is effect
// slot 4's file, written with the other effects.
bool writeShowcases(const std::filesystem::path& data) {
    std::error_code ec;
    std::filesystem::create_directories(data / "Bump", ec);
    std::filesystem::create_directories(data / "BumpGround", ec);
    // Every picture below is made and encoded with this one size, so the makers and the writers
    // agree on 256 x 256 pixels.
    const int size = 256;
    qv::tools::XMaterial porcelain;
    porcelain.diffuse[0] = 0.95f, porcelain.diffuse[1] = 0.9f, porcelain.diffuse[2] = 0.8f;
    // Has to match the name the decal is written under below, in the same folder as the model.
    porcelain.textureFile = "t-pot.bmp";
    const std::string teapot = qv::tools::writeXText(qv::tools::tessellateTeapot(10, 1.0f), porcelain, "teapot");
    // A half width of 40 and 16 cells give a square 80 units wide with 17 x 17 = 289 vertices and
    // 16 x 16 x 2 = 512 triangles, over which the texture repeats 6 times each way.
    const std::string ground =
        qv::tools::writeXText(qv::tools::groundGrid(40.0f, 16, 6.0f), qv::tools::XMaterial{}, "ground");
    std::string jpeg;
    // The order of this chain matters in one place: encodeJpeg fills jpeg, and the next link
    // writes it. The JPEG encoder takes R, G, B, A, hence bgraToRgba, while the BMP and TGA
    // writers are given the B, G, R, A pixels as they are.
    return writeFile(data / "Bump" / "t-pot.x", teapot) && writeFile(data / "Bump" / "Bump.fx", qv::bumpEffectText()) &&
           writeFile(data / "Bump" / "t-pot.bmp", qv::tools::writeBmp24(size, size, qv::tools::teapotDecal(size))) &&
           writeFile(data / "Bump" / "normal.bmp",
                     qv::tools::writeBmp24(size, size, qv::tools::teapotNormalMap(size))) &&
           writeFile(data / "BumpGround" / "BumpGround.x", ground) &&
           qv::gfx::encodeJpeg(size, size, qv::tools::bgraToRgba(qv::tools::groundColour(size)), 92, jpeg) &&
           writeFile(data / "BumpGround" / "BumpGround.jpg", jpeg) &&
           writeFile(data / "BumpGround" / "BumpGroundNormal.tga",
                     qv::tools::writeTga24(size, size, qv::tools::groundNormalMap(size)));
}

bool writeMovie(const std::filesystem::path& data) {
    // The stage goes first, and a failure there ends the function before the title picture is
    // computed.
    if (!writeStage(data)) return false;
    int w = 0, h = 0;
    // Fills w and h for the title.zki link further down the chain. Nothing between here and there
    // changes them, since writeSurfaces has its own pair.
    const auto title = qv::tools::titlePicture(w, h);
    return writeSurfaces(data) && writeFile(data / "Movie.ZKV", qv::tools::writeZkv(qv::tools::openingMovie())) &&
           writeFile(data / "Demo" / "Scene2.ZKV", qv::tools::writeZkv(qv::tools::sceneMovie())) &&
           writeFile(data / "Demo" / "title.zki", qv::tools::writeZki(w, h, title)) &&
           writeFile(data / "Demo" / "chime.wav", qv::tools::chimeWav()) &&
           writeFile(data / "Demo" / "theme.mid", qv::tools::themeMidi());
}

// Assembles the program source at `source` into `out`. A file that cannot be written is said on
// stderr at once, with an empty message here.
qv::Result assembleProgram(const std::string& source, const std::filesystem::path& out) {
    // Binary mode hands the assembler the bytes as they are in the file, without line-end
    // translation on Windows.
    std::ifstream in(source, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The buffer iterators do not touch the stream's state, so this test sees what opening the
    // file left behind: a file that did not open has its fail bit set without the end-of-file bit.
    if (!in.good() && !in.eof()) return qv::Result::failure(qv::FailureKind::Unreadable, "cannot read " + source);
    qv::ZksFile program;
    // Keeps the kind of the assembler's failure and puts the source path in front of its message,
    // so the caller can print the message alone.
    if (qv::Result assembled = qv::tools::assembleZks(text, program); !assembled)
        return qv::Result::failure(assembled.kind, source + ": " + assembled.message);
    if (!writeFile(out, qv::tools::writeZks(program))) return qv::Result::failure(qv::FailureKind::Unreadable, "");
    return qv::Result::success();
}

}  // namespace

int main(int argc, char** argv) {
    std::string outDir, scriptDir, source, startDir, showcaseDir, showcaseSource;
    // Options come in pairs of name and value. A last name without a value is ignored: with "--out
    // data --source" argc is 4, and the loop ends at i = 3. An unknown name is skipped along with
    // its value, and a repeated one takes the last value.
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        if (a == "--out") outDir = argv[i + 1];
        else if (a == "--source") source = argv[i + 1];
        else if (a == "--script-out") scriptDir = argv[i + 1];
        else if (a == "--start-out") startDir = argv[i + 1];
        else if (a == "--showcase-out") showcaseDir = argv[i + 1];
        else if (a == "--showcase-source") showcaseSource = argv[i + 1];
    }
    if (outDir.empty()) {
        std::fprintf(stderr,
                     "usage: qv_make_demo --out DATA_DIR [--script-out DIR --source PROGRAM_SOURCE] "
                     "[--start-out START_DATA_DIR]\n");
        // Exit code 2 means a missing --out; failures while making the content return 1.
        return 2;
    }
    const std::filesystem::path out(outDir);
    // Without --script-out the script program and its figure go into the data folder.
    const std::filesystem::path script(scriptDir.empty() ? outDir : scriptDir);
    // writeFigure comes first because it creates the Demo folder, which writeStage, writeSurfaces
    // and writeMovie write into without creating it.
    if (!writeFigure(out) || !writeShadowScene(out) || !writeShowcases(out) || !writeMovie(out)) {
        std::fprintf(stderr, "qv_make_demo: cannot write the demo movie into %s\n", out.c_str());
        return 1;
    }
    // Only a --source asks for the script demo; a --script-out alone brings no figure or program,
    // just the effect files written further down.
    if (!source.empty() && (!writeFigure(script) || !writeShadowScene(script))) {
        std::fprintf(stderr, "qv_make_demo: cannot write the figure into %s\n", script.c_str());
        return 1;
    }
    // The showcase demo's folder: its program, a model to stand for the showcases, and their folders.
    if (!showcaseDir.empty()) {
        const std::filesystem::path showcase(showcaseDir);
        qv::Result made;
        // made is assigned only when both folder steps succeed. If one of them fails, it keeps its
        // default state and the reason is already on stderr.
        if (!writeShadowScene(showcase) || !writeShowcases(showcase) ||
            !(made = assembleProgram(showcaseSource, showcase / "Program.ZKS"))) {
            // An empty message means the reason was printed earlier, so the colon is left out too.
            std::fprintf(stderr, "qv_make_demo: cannot write the showcase demo into %s%s%s\n", showcaseDir.c_str(),
                         made.message.empty() ? "" : ": ", made.message.c_str());
            return 1;
        }
    }
    // Every data folder ships the runtime's own effect files.
    for (const std::string& folder : {outDir, scriptDir, startDir, showcaseDir}) {
        // Folders that were not given are skipped. The loop uses scriptDir rather than script, so
        // the fallback to the data folder does not write the effects there twice.
        if (folder.empty()) continue;
        if (qv::Result written = qv::tools::writeSystemEffects(folder); !written) {
            std::fprintf(stderr, "qv_make_demo: %s\n", written.message.c_str());
            return 1;
        }
    }
    // startDir is handed on even when --start-out was not given, so the callee receives an empty
    // string then.
    if (qv::Result written = qv::tools::writeDemoAnim2dContent(outDir, startDir); !written) {
        std::fprintf(stderr, "qv_make_demo: %s\n", written.message.c_str());
        return 1;
    }
    if (!source.empty()) {
        std::ifstream in(source, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        qv::ZksFile program;
        if (!in.good() && !in.eof()) {
            std::fprintf(stderr, "qv_make_demo: cannot read %s\n", source.c_str());
            return 1;
        }
        // Takes the same steps as assembleProgram, but prints each failure here with its own
        // wording instead of returning it.
        if (qv::Result assembled = qv::tools::assembleZks(text, program); !assembled) {
            std::fprintf(stderr, "%s: %s\n", source.c_str(), assembled.message.c_str());
            return 1;
        }
        // The script program is written last, so a source that fails to assemble still leaves the
        // figure, the movie and the effects on disk, though the run returns 1.
        if (!writeFile(script / "Program.ZKS", qv::tools::writeZks(program))) {
            std::fprintf(stderr, "qv_make_demo: cannot write Program.ZKS\n");
            return 1;
        }
    }
    return 0;
}
