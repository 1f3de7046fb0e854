// quorvane-tool inspect tells the truth: refused files say why, dropped content is named, unknown
// formats are refused by name, a file without an extension is read by --format or by its first bytes,
// and the JSON shows what the records hold (raw weights, smooth normals, texels).

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/support/real_data.h"
#include "assets/model_loader.h"
#include "base/fs/path_resolver.h"
#include "platform/gfx/png_file.h"
#include "tests/assets/import/import_fixture.h"
#include "assets/zkp_reader.h"
#include "tests/assets/zkp_model_builder.h"
#include "tools/writers/image_writers.h"
#include "tools/writers/zkp_writer.h"
#include "tests/support/command_run.h"

namespace qv {
namespace {

namespace fs = std::filesystem;
using testing_support::ImportTest;

// Holds the outcome of one run: the exit status, and the two output streams as separate texts,
// because the tests ask for JSON on stdout and for readable reasons on stderr.
struct ToolRun {
    int status = -1;
    std::string out, err;
    // Parses with exceptions turned off, so text that is not JSON gives a discarded value. A test
    // that may get such text checks is_discarded() before it indexes the result.
    nlohmann::json json() const { return nlohmann::json::parse(out, nullptr, false); }
};

// Runs quorvane-tool in `folder` with stdout and stderr kept apart.
ToolRun tool(const std::string& args, const fs::path& folder) {
    // The cd happens in the shell, so relative names in `args`, both files read and files written,
    // resolve inside `folder`; with && the tool is not started when the cd fails.
    test::CommandRun run = test::runCommand("cd '" + folder.string() + "' && " + test::toolCommand(args), folder / "stderr.txt");
    return {run.status, std::move(run.out), std::move(run.err)};
}

// Both pieces must stand in the same line, in either order; two lines with one piece each do not
// count. Left out, `b` is empty and is found in every string, so `a` alone decides.
bool anyLineHas(const nlohmann::json& lines, const std::string& a, const std::string& b = {}) {
    for (const auto& line : lines) {
        const std::string s = line.get<std::string>();
        if (s.find(a) != std::string::npos && s.find(b) != std::string::npos) return true;
    }
    return false;
}

// Adds to the import fixture the two places these tests take files from: the test's own folder,
// which they write to and run the tool in, and the fuzz corpus in the source tree, which they only
// read.
class InspectTool : public ImportTest {
protected:
    fs::path dir() const { return folder_; }
    std::string corpus(const std::string& name) const { return std::string(QV_SOURCE_DIR) + "/tests/fuzz_corpus/" + name; }
};

// Every model the real-files manifest marks as refused is refused by inspect with its reason.
TEST_F(InspectTool, EveryRefusedRealModelSaysWhy) {
    QV_NEEDS_REAL_DATA();
    const fs::path root = qv::test::realDataDir();
    std::ifstream manifest(root / "MANIFEST.tsv");
    ASSERT_TRUE(manifest) << "the real files are not at " << root;
    std::string row;
    std::getline(manifest, row);  // the header
    int refused = 0;
    while (std::getline(manifest, row)) {
        std::vector<std::string> cells;
        std::stringstream cellsOf(row);
        for (std::string cell; std::getline(cellsOf, cell, '\t');) cells.push_back(cell);
        // Cell 0 is the format, cell 1 the path below `root` and cell 2 the expected verdict. A
        // row with fewer cells is passed over before cell 2 is touched.
        if (cells.size() < 3 || cells[2] != "reject") continue;
        // Only refused rows of these four model formats are run and counted; a refused row of
        // another format does not add to `refused`.
        if (cells[0] != "lwo" && cells[0] != "dxf" && cells[0] != "x" && cells[0] != "mqo") continue;
        ++refused;
        const std::string path = (root / cells[1]).string();
        const ToolRun run = tool("inspect '" + path + "'", dir());
        EXPECT_EQ(run.status, 1) << path;
        const auto j = run.json();
        // This has to come before the lookups below: a discarded value is no object, and indexing
        // it by key is an error in itself. The message shows only the first 200 characters of the
        // output.
        ASSERT_FALSE(j.is_discarded()) << path << ": " << run.out.substr(0, 200);
        EXPECT_EQ(j["read"], false) << path;
        ASSERT_FALSE(j["messages"].empty()) << path << " is refused without a reason";
        // The reason names the file and says more than its name; stderr carries it too.
        const std::string name = fs::path(path).filename().string();
        bool named = false;
        for (const auto& line : j["messages"]) {
            const std::string s = line.get<std::string>();
            const std::size_t at = s.find(name);
            // The line must go on for more than three characters after the name. For "a.x" at the
            // start of a line the size must exceed 0 + 3 + 3, so "a.x: no" with its 7 characters
            // passes and "a.x: n" does not.
            if (at != std::string::npos && s.size() > at + name.size() + 3) named = true;
        }
        EXPECT_TRUE(named) << path << ": " << j["messages"].dump();
        // The first message must appear on stderr word for word, not just in similar words.
        EXPECT_NE(run.err.find(j["messages"][0].get<std::string>()), std::string::npos) << path;
    }
    // Without a lower bound the test would pass on a manifest in which no row matched, since the
    // loop body would never run.
    EXPECT_GT(refused, 15);  // the manifest lists refused files of every model format
}

// The first object has one vertex more than the 160000 named in the message, and the second is
// small and sound. Reading must drop the first, keep the second and still count as a success.
TEST_F(InspectTool, AnMqoObjectOverTheVertexLimitIsLeftOutAndSaid) {
    std::string doc = "Metasequoia Document\r\nFormat Text Ver 1.0\r\n\r\n";
    doc += "Object \"big\" {\r\n\tvertex 160001 {\r\n";
    // The positions may all be the same, as only their number matters here.
    for (int i = 0; i < 160001; ++i) doc += "\t\t1 2 3\r\n";
    doc += "\t}\r\n}\r\n";
    doc += "Object \"small\" {\r\n\tvertex 3 {\r\n\t\t0 0 0\r\n\t\t10 0 0\r\n\t\t0 10 0\r\n\t}\r\n";
    // Of the two faces one has 3 corners and the other 5. The second kind is left out, which gives
    // the face count of 1 and the message about 1 face below.
    doc += "\tface 2 {\r\n\t\t3 V(0 1 2)\r\n\t\t5 V(0 1 2 0 1)\r\n\t}\r\n}\r\nEof\r\n";
    write("big.mqo", doc);
    const ToolRun run = tool("inspect big.mqo", dir());
    ASSERT_EQ(run.status, 0) << run.err;
    const auto j = run.json();
    EXPECT_EQ(j["read"], true);
    // Only the small object's three vertices remain; the big object adds nothing, not even its
    // first 160000.
    EXPECT_EQ(j["model"]["counts"]["positions"], 3);
    EXPECT_EQ(j["model"]["counts"]["faces"], 1);
    EXPECT_TRUE(anyLineHas(j["messages"], "object big of 160001 vertices", "160000")) << j["messages"].dump();
    EXPECT_TRUE(anyLineHas(j["messages"], "1 faces of other than 2, 3 or 4 corners")) << j["messages"].dump();
    EXPECT_NE(run.err.find("160000"), std::string::npos);
}

TEST_F(InspectTool, UnknownFormatsAreRefusedByNameWithTheList) {
    write("theme.xmf", "MThd\x00\x00\x00\x06");
    write("sound.aiff", "FORM....AIFFCOMM");
    write("noise", "\x01\x02\x03\x04 nothing I know");
    struct Case {
        const char* args;
        int status;
        const char* named;
    };
    // An unknown extension is a refused file and exits with 1, but the same name given to --format
    // is a wrong option and exits with 2, although the message is the same.
    const Case cases[] = {
        {"inspect theme.xmf", 1, "'xmf' is not a format inspect reads"},
        {"inspect sound.aiff", 1, "'aiff' is not a format inspect reads"},
        {"inspect noise", 1, "its first bytes show no format"},
        {"inspect theme.xmf --format xmf", 2, "'xmf' is not a format inspect reads"},
    };
    for (const Case& c : cases) {
        const ToolRun run = tool(c.args, dir());
        EXPECT_EQ(run.status, c.status) << c.args;
        // This differs from a file that fails in a known format, where stdout still carries JSON
        // with "read" false. Here no reader was chosen, so there is nothing to report on.
        EXPECT_TRUE(run.out.empty()) << c.args << ": no JSON of an empty image";
        EXPECT_NE(run.err.find(c.named), std::string::npos) << c.args << ": " << run.err;
        // The list of readable formats comes with each refusal, whichever way the format was
        // named.
        EXPECT_NE(run.err.find("zkp, mqo, lwo, dxf, rok, mx, x (models)"), std::string::npos) << c.args;
        EXPECT_NE(run.err.find("png"), std::string::npos) << c.args;
    }
}

TEST_F(InspectTool, EveryCommandTakesHelp) {
    for (const char* command : {"asm", "disasm", "run-script", "inspect", "convert", "render"}) {
        for (const char* help : {"--help", "-h"}) {
            const ToolRun run = tool(std::string(command) + " " + help, dir());
            EXPECT_EQ(run.status, 0) << command << " " << help;
            // Searching backwards from position 0 can match only at position 0, so this asks
            // whether the output begins with the usage line of that very command.
            EXPECT_EQ(run.out.rfind(std::string("usage: quorvane-tool ") + command, 0), 0u) << command << ": " << run.out;
        }
    }
    // An image named "--help" is not looked for.
    EXPECT_EQ(tool("inspect some.png --help", dir()).out.find("\"file\""), std::string::npos);
}

TEST_F(InspectTool, AFileWithoutExtensionIsReadByFormatOrByItsFirstBytes) {
    // Binary mode keeps the bytes exact, as the model file is not text. The same bytes are then
    // written under two names, so any difference between the runs comes from how the format was
    // found.
    std::ifstream in(corpus("lwo/two_surfaces.lwo"), std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    write("two_surfaces.lwo", bytes.str());
    write("model", bytes.str());
    const auto named = tool("inspect two_surfaces.lwo", dir()).json();
    ASSERT_EQ(named["read"], true);

    const ToolRun guessed = tool("inspect model", dir());
    ASSERT_EQ(guessed.status, 0) << guessed.err;
    const auto g = guessed.json();
    EXPECT_EQ(g["format"], "lwo");
    // The key "guessed" is there when the first bytes decided the format; the run with --format
    // below must not have it at all, rather than have it as false.
    EXPECT_EQ(g["guessed"], true);
    EXPECT_NE(guessed.err.find("read as lwo"), std::string::npos) << guessed.err;
    EXPECT_EQ(g["model"]["counts"], named["model"]["counts"]);
    EXPECT_EQ(g["model"]["positions"], named["model"]["positions"]);

    // The format name is taken in capitals and reported in small letters.
    const auto told = tool("inspect model --format LWO", dir()).json();
    EXPECT_EQ(told["format"], "lwo");
    EXPECT_EQ(told.count("guessed"), 0u);
    EXPECT_EQ(told["model"]["faces"], named["model"]["faces"]);

    // Told the wrong format, the reader of that format refuses the file and says why.
    const ToolRun wrong = tool("inspect two_surfaces.lwo --format dxf", dir());
    // The format itself is known and the file fails to be one, so this is exit status 1 with JSON.
    // The --format without a value below is a faulty command line and gives 2.
    EXPECT_EQ(wrong.status, 1);
    EXPECT_EQ(wrong.json()["read"], false);
    EXPECT_FALSE(wrong.json()["messages"].empty());
    EXPECT_EQ(tool("inspect model --format", dir()).status, 2);
}

TEST_F(InspectTool, RawShowsTheWeightsBeforeBindingAndTheJsonHoldsSmoothNormals) {
    const std::string file = corpus("dxf/two_faces.dxf");
    const auto bound = tool("inspect '" + file + "'", dir()).json();
    const ToolRun rawRun = tool("inspect '" + file + "' --raw", dir());
    ASSERT_EQ(rawRun.status, 0) << rawRun.err;
    const auto raw = rawRun.json();
    EXPECT_EQ(raw["raw"], true);

    // This load, with false as its last argument, is the reference for --raw. Both loads in this
    // test name slot 0, so the raw weights are compared before the second load can replace them.
    ASSERT_TRUE(loadModelAs(engine, 0, file, "dxf", false));
    const ModelSlot& asRead = model();
    ASSERT_GT(asRead.positionCount, 0);
    // The sizes must agree before the loop, because indexing a const JSON array past its end is
    // undefined.
    ASSERT_EQ(raw["model"]["weights"].size(), static_cast<std::size_t>(asRead.positionCount));
    for (int i = 0; i < asRead.positionCount; ++i) {
        EXPECT_EQ(raw["model"]["weights"][i]["primary"], asRead.weights[i].primaryBone) << i;
        EXPECT_EQ(raw["model"]["weights"][i]["weight"], asRead.weights[i].primaryWeight) << i;
        // Before binding, each vertex of this fixture still carries the mark 1.
        EXPECT_EQ(raw["model"]["weights"][i]["autoBind"], 1) << i;
    }
    ASSERT_TRUE(loadModelByExtension(engine, 0, file));
    const ModelSlot& loaded = model();
    // If binding left this fixture's weights as they were, the raw and the bound output would be
    // equal and the test could not tell whether --raw had any effect.
    bool bindingChangedSomething = false;
    for (int i = 0; i < loaded.positionCount; ++i) {
        EXPECT_EQ(bound["model"]["weights"][i]["primary"], loaded.weights[i].primaryBone) << i;
        EXPECT_EQ(bound["model"]["weights"][i]["weight"], loaded.weights[i].primaryWeight) << i;
        if (bound["model"]["weights"][i] != raw["model"]["weights"][i]) bindingChangedSomething = true;
    }
    EXPECT_TRUE(bindingChangedSomething) << "the fixture should show what the binding does";

    const auto& smooth = bound["model"]["smoothNormals"];
    ASSERT_EQ(smooth.size(), static_cast<std::size_t>(loaded.positionCount));
    for (int i = 0; i < loaded.positionCount; ++i) {
        // The JSON number is read as a double and the float is widened to one, so the match is
        // exact. It holds for values such as 0.5 or 1; 0.1f written as 0.1 would compare unequal,
        // which matters when choosing another fixture.
        EXPECT_EQ(smooth[i][0], loaded.smoothNormals[i].x) << i;
        EXPECT_EQ(smooth[i][1], loaded.smoothNormals[i].y) << i;
        EXPECT_EQ(smooth[i][2], loaded.smoothNormals[i].z) << i;
    }
    // Asking for raw weights and a pose together is refused as a faulty command line.
    EXPECT_EQ(tool("inspect '" + file + "' --raw --pose 0:0", dir()).status, 2);
}

TEST_F(InspectTool, TexelsAreWrittenAsAPngWithAChecksum) {
    // 3 x 2 pixels, each its own colour: the texture is 4 x 2, filled by nearest-neighbour sampling.
    std::vector<std::uint8_t> bgra;
    // The bytes go blue, green, red, alpha. Pixel 4, for example, is 40, 104, 200, 255; blue and
    // green differ from pixel to pixel, so a texel taken from the wrong place shows up.
    for (int i = 0; i < 6; ++i) bgra.insert(bgra.end(), {std::uint8_t(10 * i), std::uint8_t(100 + i), 200, 255});
    write("a.zki", tools::writeZki(3, 2, bgra));
    std::vector<std::uint8_t> other = bgra;
    // Only the blue byte of the first pixel changes, from 0 to 99, which must be enough to change
    // the checksum.
    other[0] = 99;
    write("b.zki", tools::writeZki(3, 2, other));
    const ToolRun run = tool("inspect a.zki --texels a_texels.png", dir());
    ASSERT_EQ(run.status, 0) << run.err;
    const auto j = run.json();
    EXPECT_EQ(j["texels"]["path"], "a_texels.png");
    EXPECT_EQ(j["texels"]["width"], 4);
    EXPECT_EQ(j["texels"]["height"], 2);
    const std::string sum = j["texels"]["checksum"];
    EXPECT_EQ(sum.size(), 16u);
    // The checksum and the path are also told on stderr, for a reader who does not look at the
    // JSON.
    EXPECT_NE(run.err.find(sum), std::string::npos);
    EXPECT_NE(run.err.find("a_texels.png"), std::string::npos);

    std::uint32_t w = 0, h = 0;
    std::vector<std::uint8_t> rgba;
    // The PNG was named by a relative path, so it lies in the folder the tool ran in.
    ASSERT_TRUE(gfx::readPng((dir() / "a_texels.png").string(), w, h, rgba));
    ASSERT_EQ(w, 4u);
    ASSERT_EQ(h, 2u);
    for (std::uint32_t y = 0; y < 2; ++y) {
        for (std::uint32_t x = 0; x < 4; ++x) {
            // Integer division picks the source column: x = 0, 1, 2, 3 gives 0, 0, 1, 2, so the
            // first column is doubled. For x = 3, y = 1 the source is pixel 5 at byte 20 and the
            // texel is number 7 at byte 28.
            const std::size_t source = (y * 3 + x * 3 / 4) * 4, texel = (y * 4 + x) * 4;
            EXPECT_EQ(rgba[texel + 0], bgra[source + 2]) << x << "," << y;  // red from the file's third byte
            EXPECT_EQ(rgba[texel + 1], bgra[source + 1]) << x << "," << y;
            EXPECT_EQ(rgba[texel + 2], bgra[source + 0]) << x << "," << y;
            EXPECT_EQ(rgba[texel + 3], bgra[source + 3]) << x << "," << y;
        }
    }
    // The same image gives the same checksum; another image another.
    EXPECT_EQ(tool("inspect a.zki --texels again.png", dir()).json()["texels"]["checksum"], sum);
    EXPECT_NE(tool("inspect b.zki --texels b.png", dir()).json()["texels"]["checksum"], sum);
    // The option needs a path; without one the command line is faulty.
    EXPECT_EQ(tool("inspect a.zki --texels", dir()).status, 2);
}

}  // namespace
}  // namespace qv

namespace qv {
namespace {

TEST(ContentFileName, CutsAtTheLastSeparatorButNotInsideAShiftJisCharacter) {
    struct Case {
        std::string path, name;
    };
    const Case cases[] = {
        {"C:\\Users\\a\\top.tga", "top.tga"},
        {"/home/a/top.tga", "top.tga"},
        {"misc\\env2.bmp", "env2.bmp"},
        {"top.tga", "top.tga"},
        {"C:\\a\\", ""},
        // "表" is 0x95 0x5C in Shift-JIS: its second byte is a backslash, not a separator.
        {"C:\\x\\\x95\x5C.tga", "\x95\x5C.tga"},
        {"\x95\x5C\\tex.tga", "tex.tga"},
    };
    // In the sixth case a plain search for the last backslash would cut inside the character and
    // leave ".tga". In the last case the first 0x5C belongs to the character and the second one
    // separates, which leaves "tex.tga".
    for (const Case& c : cases) EXPECT_EQ(contentFileName(c.path), c.name) << c.path;
}

// Texture names of the authoring machine that do not resolve are found beside the model, whichever
// reader read them; the entry keeps the name the file gave and the log says where it was found.
TEST_F(InspectTool, TexturesNamedByAuthoringPathsAreFoundBesideTheModel) {
    // Each texture is put in the folder of the model that names it: top and skin beside the ship
    // and the figure, face beside the doll in sub.
    fs::create_directories(dir() / "models" / "sub");
    fs::create_directories(dir() / "elsewhere");
    const std::vector<std::uint8_t> pixels(3 * 2 * 4, 7);
    write("models/top.zki", tools::writeZki(3, 2, pixels));
    write("models/sub/face.zki", tools::writeZki(3, 2, pixels));
    write("models/skin.zki", tools::writeZki(3, 2, pixels));
    write("models/figure.zkp", tools::writeZkp(*test::sampleModel(), kZkp2006));  // names "tex\\skin.zki"
    write("models/ship.x",
          "xof 0303txt 0032\n"
          "Mesh {\n 3; 0;0;0;, 1;0;0;, 0;1;0;;\n 1; 3;0,1,2;;\n"
          " MeshMaterialList { 1; 1; 0;;\n"
          "  Material { 1;1;1;1;; 0; 0;0;0;; 0;0;0;; TextureFilename { \"C:\\\\Users\\\\maker\\\\top.zki\"; } }\n"
          " }\n"
          " MeshTextureCoords { 3; 0;0;, 1;0;, 0;1;; }\n}\n");
    write("models/sub/doll.mqo",
          "Metasequoia Document\r\nFormat Text Ver 1.0\r\n\r\n"
          "Material 1 {\r\n\t\"skin\" col(1.000 1.000 1.000 1.000) tex(\"D:\\maker\\face.zki\")\r\n}\r\n"
          "Object \"o\" {\r\n\tvertex 3 {\r\n\t\t0 0 0\r\n\t\t1 0 0\r\n\t\t0 1 0\r\n\t}\r\n"
          "\tface 1 {\r\n\t\t3 V(0 1 2) M(0) UV(0 0 1 0 0 1)\r\n\t}\r\n}\r\nEof\r\n");
    struct Case {
        // `storedName` need only be part of the entry's file name, while `found` must stand in the
        // same message line as the words that tell where the file was.
        std::string model, storedName, found;
    };
    const Case cases[] = {
        {(dir() / "models" / "ship.x").string(), "C:\\\\Users\\\\maker\\\\top.zki", "top.zki"},
        {(dir() / "models" / "sub" / "doll.mqo").string(), "face.zki", "face.zki"},
        // A model taken out of its data folder names its textures from there.
        {(dir() / "models" / "figure.zkp").string(), "tex\\skin.zki", "skin.zki"},
    };
    for (const Case& c : cases) {
        // Run from another folder: the names resolve neither as given nor from the working folder.
        const ToolRun run = tool("inspect '" + c.model + "'", dir() / "elsewhere");
        ASSERT_EQ(run.status, 0) << c.model << ": " << run.err;
        const auto j = run.json();
        // The entry at index 1 is the one that holds the named texture in all three models.
        const auto& texture = j["model"]["textures"][1];
        EXPECT_EQ(texture["created"], true) << c.model;
        // The entry reports the width of the image, 3, and not the wider width of the texels made
        // from it.
        EXPECT_EQ(texture["width"], 3) << c.model;
        EXPECT_NE(texture["fileName"].get<std::string>().find(c.storedName), std::string::npos) << texture.dump();
        EXPECT_TRUE(anyLineHas(j["messages"], "found beside the model as", c.found)) << j["messages"].dump();
        EXPECT_FALSE(anyLineHas(j["messages"], "not found")) << j["messages"].dump();
    }
    // A texture that lies nowhere stays missing, and nothing is said about a model folder.
    fs::remove(dir() / "models" / "top.zki");
    // The first case is the ship, whose only texture was just removed. The entry must remain with
    // "created" false, so the list keeps its place for it.
    const auto missing = tool("inspect '" + cases[0].model + "'", dir() / "elsewhere").json();
    EXPECT_EQ(missing["model"]["textures"][1]["created"], false);
    EXPECT_FALSE(anyLineHas(missing["messages"], "beside the model"));
}

}  // namespace
}  // namespace qv
