// quorvane-tool inspect --loaded shows what the engine holds after a load, where the stored forms show
// only what the file gave: a layer's default key, the movie's state and items, key record sizes,
// a model's computed normals. Both tools give the same.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "assets/zkp_reader.h"
#include "tests/assets/assets_fixture.h"
#include "tests/assets/zkp_model_builder.h"
#include "tests/movie/movie_fixture.h"
#include "tests/support/anim2d_content.h"
#include "tests/support/command_run.h"
#include "tools/writers/image_writers.h"
#include "tools/writers/zka_writer.h"
#include "tools/writers/zkp_writer.h"

namespace qv {
namespace {

using nlohmann::json;

struct Inspected {
    int status = -1;
    json j;
};

// Runs `tool` (quorvane-tool or quorvane-tool-full) in `folder`.
Inspected inspect(const std::string& tool, const std::string& args, const std::filesystem::path& folder) {
    const test::CommandRun run = test::runCommand("cd '" + folder.string() + "' && " + std::string(QV_BIN_DIR) + "/" +
                                                  tool + " inspect " + args);
    return {run.status, json::parse(run.out, nullptr, false)};
}

const char* const kTools[] = {"quorvane-tool", "quorvane-tool-full"};

TEST(InspectLoaded, ALayerWithoutKeysShowsTheDefaultKey) {
    test::AssetsFixture f("inspect-loaded-zka");
    AnimationSlot a;
    a.motionCount = 2;
    a.motions.resize(2);
    a.motions[1].defined = 1;
    a.motions[1].name = "wave";
    a.motions[1].length = 30;
    test::startLayers(a);
    AnimationLayer& body = test::addLayer(a, 0, {test::zkaKey(0, 10, 20, 45), test::zkaKey(30, 40, 20)}, "body");
    body.keyLists[1] = {test::zkaKey(0, 7, 8)};
    a.layers.emplace_back();  // layer 2: left undefined, the file gives it no keys
    a.layerCount = 3;
    f.write("a.zka", tools::writeZka(a, 2004050));

    // The stored form has nothing for layer 2.
    const Inspected stored = inspect("quorvane-tool", "a.zka", f.folder);
    ASSERT_EQ(stored.status, 0);
    EXPECT_TRUE(stored.j["animation"]["layers"][2]["keys"].empty());

    for (const char* tool : kTools) {
        SCOPED_TRACE(tool);
        const Inspected run = inspect(tool, "a.zka --loaded", f.folder);
        ASSERT_EQ(run.status, 0);
        ASSERT_FALSE(run.j.is_discarded());
        const json& an = run.j["animation"];
        EXPECT_EQ(run.j["loaded"], true);
        EXPECT_EQ(an["loaded"], 1);
        EXPECT_EQ(an["active"], true);
        EXPECT_EQ(an["keyCapacity"], 8);
        ASSERT_EQ(an["layers"].size(), 3u);
        // Every layer holds a list for both motions; the root and the undefined layer the default key.
        for (int layer : {0, 2}) {
            const json& lists = an["layers"][layer]["keyLists"];
            ASSERT_EQ(lists.size(), 2u) << layer;
            for (const json& list : lists) {
                EXPECT_EQ(list["fromFile"], false) << layer;
                ASSERT_EQ(list["keyCount"], 1) << layer;
                const json& k = list["keys"][0];
                EXPECT_EQ(k["frame"], 0);
                EXPECT_EQ(k["flag"], 1);
                EXPECT_EQ(k["x"], 0.0);
                EXPECT_EQ(k["scale"], json({1.0, 1.0}));
                EXPECT_EQ(k["image"], 0);
                EXPECT_EQ(k["colour"], json({255, 255, 255, 255}));
            }
        }
        const json& bodyLists = an["layers"][1]["keyLists"];
        EXPECT_EQ(bodyLists[0]["fromFile"], true);
        ASSERT_EQ(bodyLists[0]["keyCount"], 2);
        EXPECT_EQ(bodyLists[0]["keys"][0]["angle"], 45.0);
        EXPECT_EQ(bodyLists[0]["keys"][1]["frame"], 30);
        EXPECT_EQ(bodyLists[1]["keys"][0]["x"], 7.0);
        EXPECT_EQ(an["motions"][1]["length"], 30);
    }
}

using InspectLoadedMovie = test::MovieFixture;

// Each item's key record size follows its kind and the movie's revision; the state is "playing".
TEST_F(InspectLoadedMovie, StateLoadedFlagAndKeyRecordSizesPerRevision) {
    struct Case {
        std::int32_t version;
        int frames, played;
        int bytes[5];  // picture, camera, colour, sound, subtitle
    };
    const Case cases[] = {
        {2004050, 500, 180, {60, 32, 24, 8, 8}},
        {2006000, 500, 500, {76, 32, 24, 8, 8}},
        {2006060, 0, 1, {77, 33, 25, 9, 9}},
    };
    const std::int32_t kinds[5] = {MoviePicture, MovieCamera, MovieColour, MovieSound, MovieSubtitle};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        const std::string name = "m" + std::to_string(c.version) + ".zkv";
        write(name, test::movieOf(c.version, c.frames,
                                  {test::item(kinds[0], {test::key(0)}), test::item(kinds[1], {test::key(0), test::key(9)}),
                                   test::item(kinds[2], {test::key(0)}), test::item(kinds[3], {test::key(0, 1)}),
                                   test::item(kinds[4], {test::key(0)})}));
        for (const char* tool : kTools) {
            SCOPED_TRACE(tool);
            const Inspected run = inspect(tool, name + " --loaded", folder);
            ASSERT_EQ(run.status, 0);
            ASSERT_FALSE(run.j.is_discarded());
            const json& m = run.j["movie"];
            EXPECT_EQ(run.j["read"], true);
            EXPECT_EQ(m["version"], c.version);
            EXPECT_EQ(m["movieState"], 1);
            EXPECT_EQ(m["movieStateName"], "playing");
            EXPECT_EQ(m["movieLoaded"], true);
            EXPECT_EQ(m["frameCount"], c.played);
            EXPECT_EQ(m["endFrame"], c.played);
            ASSERT_EQ(m["items"].size(), 5u);
            for (int i = 0; i < 5; ++i) {
                EXPECT_EQ(m["items"][i]["kind"], kinds[i]);
                EXPECT_EQ(m["items"][i]["keyBytes"], c.bytes[i]) << "item " << i;
            }
            EXPECT_EQ(m["items"][1]["keyCount"], 2);
            EXPECT_EQ(m["items"][1]["keys"][1]["startFrame"], 9);
            // Files before 2006060 store no visible byte: the loaded key shows the 1 it is given.
            EXPECT_EQ(m["items"][0]["keys"][0]["visible"], 1);
        }
    }
}

// A file that is not read leaves the fresh movie, whose two items the stored form cannot show.
TEST_F(InspectLoadedMovie, AFileNotReadShowsTheFreshMovie) {
    std::string bytes = tools::writeZkv(test::movieOf(2006060, 90, {test::item(MovieModel, {test::key(0)})}));
    const std::int32_t between = 2005000;  // names no layout
    std::memcpy(&bytes[3], &between, 4);
    writeBytes("between.zkv", bytes);
    struct Case {
        const char* file;
        int state;
        bool loaded;
    };
    for (const Case& c : {Case{"between.zkv", 1, true}, Case{"missing.zkv", 2, false}}) {
        SCOPED_TRACE(c.file);
        const Inspected run = inspect("quorvane-tool", std::string(c.file) + " --loaded", folder);
        EXPECT_EQ(run.status, 1);
        ASSERT_FALSE(run.j.is_discarded());
        const json& m = run.j["movie"];
        EXPECT_EQ(run.j["read"], false);
        EXPECT_EQ(m["movieState"], c.state);
        EXPECT_EQ(m["movieLoaded"], c.loaded);
        EXPECT_EQ(m["frameCount"], 180);
        EXPECT_EQ(m["version"], 2006060);
        ASSERT_EQ(m["items"].size(), 2u);
        const json& colour = m["items"][0];
        EXPECT_EQ(colour["kindName"], "colour");
        EXPECT_EQ(colour["keyBytes"], 25);
        EXPECT_EQ(colour["reserved"], json({1, 1, 1}));
        EXPECT_EQ(colour["keys"][0]["colour"], json({255.0, 255.0, 255.0, 255.0}));
        const json& camera = m["items"][1];
        EXPECT_EQ(camera["kindName"], "camera");
        EXPECT_EQ(camera["keyBytes"], 33);
        EXPECT_EQ(camera["keys"][0]["position"], json({0.0, 15.0, -128.0}));
        EXPECT_EQ(camera["keys"][0]["target"], json({0.0, 10.0, -5.0}));
    }
}

// A model item's motion-frame table restarts where its key switches to another motion.
TEST_F(InspectLoadedMovie, AModelItemShowsItsMotionFrames) {
    write("m.zkv", test::movieOf(2006060, 6, {test::item(MovieModel, {test::key(0, 2), test::key(2, 2), test::key(4, 5)}),
                                              test::item(MovieCamera, {test::key(0)})}));
    const Inspected run = inspect("quorvane-tool", "m.zkv --loaded --frame 3", folder);
    ASSERT_EQ(run.status, 0);
    ASSERT_FALSE(run.j.is_discarded());
    EXPECT_EQ(run.j["movie"]["items"][0]["localFrames"], json({0, 1, 2, 3, 0, 1}));
    EXPECT_FALSE(run.j["movie"]["items"][1].contains("localFrames"));
    EXPECT_EQ(run.j["atFrame"]["items"][0]["localFrame"], 3);
}

TEST(InspectLoaded, AModelShowsItsComputedNormalsAndTextureSizes) {
    test::AssetsFixture f("inspect-loaded-zkp");
    std::unique_ptr<ModelSlot> model = test::sampleModel();
    f.write("tex/skin.zki", tools::writeZki(3, 2, std::vector<std::uint8_t>(3 * 2 * 4, 9)));
    f.write("figure.zkp", tools::writeZkp(*model, kZkp2006));
    for (const char* tool : kTools) {
        SCOPED_TRACE(tool);
        const Inspected run = inspect(tool, "figure.zkp --loaded", f.folder);
        ASSERT_EQ(run.status, 0);
        ASSERT_FALSE(run.j.is_discarded());
        EXPECT_EQ(run.j["loaded"], true);
        const json& m = run.j["model"];
        // The file stores no face normals: the quad and the triangle lie in z = 0.
        ASSERT_EQ(m["faces"].size(), 2u);
        for (const json& face : m["faces"]) {
            const json& n = face["normal"];
            EXPECT_NEAR(std::fabs(n[2].get<double>()), 1.0, 1e-6);
            EXPECT_NEAR(n[0].get<double>(), 0.0, 1e-6);
        }
        ASSERT_EQ(m["smoothNormals"].size(), 4u);
        for (const json& n : m["smoothNormals"]) EXPECT_NEAR(std::fabs(n[2].get<double>()), 1.0, 1e-6);
        EXPECT_EQ(m["textures"][1]["width"], 3);
        EXPECT_EQ(m["textures"][1]["height"], 2);
    }
    // The model before binding and the model as loaded are two different questions.
    EXPECT_EQ(inspect("quorvane-tool", "figure.zkp --loaded --raw", f.folder).status, 2);
}

}  // namespace
}  // namespace qv
