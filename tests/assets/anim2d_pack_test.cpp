// quorvane-tool inspect --raw followed by pack gives back the same bytes for ZKA and ZKB files of every
// version, including what playback does not use (pivot blocks, entry counts, corner bytes, bytes after
// the layout); a stored form the engine would refuse is not packed.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <limits>

#include "tests/assets/assets_fixture.h"
#include "tests/support/anim2d_content.h"
#include "assets/zka_reader.h"
#include "tools/writers/zka_writer.h"
#include "tools/writers/zkb_writer.h"

namespace qv {
namespace {

int tool(const std::string& args) {
    const std::string command = std::string(QV_BIN_DIR) + "/quorvane-tool " + args + " 2>/dev/null";
    return WEXITSTATUS(std::system(command.c_str()));
}

std::string readBack(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// inspect --raw, then pack: the packed file's bytes.
std::string roundTrip(test::AssetsFixture& f, const std::string& name, const std::string& bytes) {
    f.write(name, bytes);
    EXPECT_EQ(tool("inspect " + name + " --raw > " + name + ".json"), 0) << name;
    EXPECT_EQ(tool("pack " + name + ".json -o packed-" + name), 0) << name << ": " << readBack(f.folder / (name + ".json"));
    return readBack(f.folder / ("packed-" + name));
}

void buildAnimation(AnimationSlot& a) {
    test::addImage(a, "body.png", 3, 4);
    test::addImage(a, "\x8a\xe7.png", 5, 6);  // a Shift-JIS name
    test::addImage(a, "\x80\xff", 1, 2);      // bytes that are no clean Shift-JIS
    a.motionCount = 2;
    a.motions.assign(2, AnimationMotion{});
    a.motions[0].defined = 1, a.motions[0].name = "walk", a.motions[0].length = 45;
    a.motions[1].defined = 0;
    test::startLayers(a);
    AnimationLayer& body = test::addLayer(a, 0, {test::zkaKey(0, 1.5f, -2, 30, 2), test::zkaKey(20, 0, 0, -0.0f, 1, 0)}, "body");
    body.keyLists[0][1].x = std::numeric_limits<float>::quiet_NaN();
    body.keyLists[0][1].red = 287;
    body.keyLists[1] = {test::zkaKey(5, 7, 8)};
    test::addLayer(a, 1, {}, "arm");
    a.layers.emplace_back();  // an undefined layer
    a.layers.back().defined = 3;
    a.layerCount = 4;
}

TEST(Anim2dPack, ZkaFilesOfEveryVersionComeBackByteForByte) {
    test::AssetsFixture f("pack-zka", false);
    AnimationSlot a;
    buildAnimation(a);
    for (std::int32_t version : {2003000, 2004000, 2004050}) {
        const std::string bytes = tools::writeZka(a, version);
        ASSERT_FALSE(bytes.empty());
        EXPECT_EQ(roundTrip(f, "v" + std::to_string(version) + ".zka", bytes), bytes) << version;
    }
    // Pivot blocks that do not repeat their pivot, and bytes after the layout.
    test::HandBytes blocks;
    blocks.raw("ZKA").i32(2004050).i32(1).str("ab").i32(7).i32(9).i32(8).i32(-1);
    blocks.i32(1).i32(1).str("m").i32(30).i32(1).raw("tail");
    EXPECT_EQ(roundTrip(f, "blocks.zka", blocks.s), blocks.s);
    // 2003000: a placeholder count, an entry of a negative count, image numbers 0 and 1 (both image 0).
    test::HandBytes old;
    old.raw("ZKA").i32(2003000).i32(3).i32(5).str("a.png").i32(-2).i32(60).i32(2).i32(0).i32(0).i32(10).i32(1).raw("!");
    EXPECT_EQ(roundTrip(f, "old.zka", old.s), old.s);
    // 2003000 without entries, and a version between two supported ones (read as nothing).
    test::HandBytes empty;
    empty.raw("ZKA").i32(2003000).i32(0).i32(60).i32(0);
    EXPECT_EQ(roundTrip(f, "empty.zka", empty.s), empty.s);
    test::HandBytes between;
    between.raw("ZKA").i32(2004010).raw("anything");
    EXPECT_EQ(roundTrip(f, "between.zka", between.s), between.s);
}

void buildFigure(FlatModelSlot& fig) {
    test::setBones(fig, {{0, 0, 0, 0}, {0, 10, 0, 45}});
    fig.bones[1].keyLists[0] = {test::zkbKey(0, 1, 2, 3), test::zkbKey(30, 0, 0, std::numeric_limits<float>::infinity())};
    test::addVertex(fig, 0, 0, 0, 1, 0.25f);
    test::addVertex(fig, 10, 0, 1, 0, 1);
    test::addVertex(fig, 10, 10, 1);
    fig.weights[2].extra = -7;
    fig.colours = {Vec4{255, 128, 0, 255}};
    fig.uvs = {Vec2{0, 0}, Vec2{1, 1}};
    FlatFace face;
    face.visible = 1;
    face.cornerCount = 3;
    face.corners = {FlatCorner{0, 0, 0}, FlatCorner{1, 0, 1}, FlatCorner{2, 0, 1}};
    fig.faces = {face};
    fig.faces.push_back(FlatFace{});  // a hidden face of no corners
    fig.textures.resize(2);
    fig.textures[0].inUse = 1, fig.textures[0].fileName = "cloth.png";
    fig.textures[1].inUse = 2;  // not exactly 1: no name
    fig.groups.resize(1);
    fig.groups[0].name = "\x8a\xe7";
    fig.groups[0].displayMode = 4;
    fig.groups[0].reservedByte = 9;
    fig.groups[0].reserved = {1, 2, 0xFFFFFFFFu, 4, 5};
    fig.simplePassInflation = 1.25f;
}

TEST(Anim2dPack, ZkbFilesOfEveryVersionComeBackByteForByte) {
    test::AssetsFixture f("pack-zkb", false);
    FlatModelSlot fig;
    buildFigure(fig);
    for (std::int32_t version : {2004000, 2004020}) {
        std::string bytes = tools::writeZkb(fig, version);
        ASSERT_FALSE(bytes.empty());
        EXPECT_EQ(roundTrip(f, "v" + std::to_string(version) + ".zkb", bytes), bytes) << version;
        // The corners' unused bytes and bytes after the bones are kept too.
        const std::size_t firstCornerPad = 7 + 6 + 3 * 8 + 16 + 2 * 8 + 3 * 12 + 2 + 4 + 1 + 6;
        bytes[firstCornerPad] = 'x';
        bytes[firstCornerPad + 9] = 'y';
        bytes += "after";
        EXPECT_EQ(roundTrip(f, "odd" + std::to_string(version) + ".zkb", bytes), bytes) << version;
    }
}

TEST(Anim2dPack, AStoredFormTheEngineRefusesIsNotPacked) {
    test::AssetsFixture f("pack-refused", false);
    AnimationSlot a;
    buildAnimation(a);
    f.write("a.zka", tools::writeZka(a, 2004050));
    ASSERT_EQ(tool("inspect a.zka --raw > a.json"), 0);
    std::string json = readBack(f.folder / "a.json");
    // The first key's image 2 becomes 40, past the 32 images.
    const std::size_t at = json.find("\"image\": 2");
    ASSERT_NE(at, std::string::npos);
    json.replace(at, 10, "\"image\": 40");
    f.write("bad.json", json);
    EXPECT_EQ(tool("pack bad.json -o bad.zka"), 1);
    EXPECT_FALSE(std::filesystem::exists(f.folder / "bad.zka"));
    f.write("unknown.json", "{\"format\": \"zkq\", \"version\": 1}");
    EXPECT_EQ(tool("pack unknown.json -o u.zka"), 1);
    f.write("old.json", "{\"format\": \"zkb\", \"version\": 2003000}");
    EXPECT_EQ(tool("pack old.json -o o.zkb"), 1);
    // A refused file has no stored form.
    f.write("broken.zkb", "ZKB");
    EXPECT_EQ(tool("inspect broken.zkb --raw"), 1);
}

TEST(Anim2dPack, AHandWrittenAnimationPacksWithDefaults) {
    test::AssetsFixture f("pack-hand", false);
    f.write("hand.json",
            R"({"format": "zka", "version": 2004050, "images": [{"name": "a.png", "pivot": [4, 5]}],
                "motions": [{"name": "idle", "length": 30}],
                "layers": [{"name": "only", "keys": [[{"frame": 0, "x": 10}]]}]})");
    ASSERT_EQ(tool("pack hand.json -o hand.zka"), 0);
    const std::string bytes = readBack(f.folder / "hand.zka");
    AnimationSlot read;
    ASSERT_TRUE(readZka(bytes.data(), bytes.size(), read));
    ASSERT_EQ(read.layerCount, 2);
    EXPECT_EQ(read.images[0].pivotY, 5);
    EXPECT_EQ(read.motions[0].length, 30);
    const AnimationKey& k = read.keyList(1, 0)[0];
    EXPECT_FLOAT_EQ(k.x, 10);
    EXPECT_EQ(k.flag, 1);
    EXPECT_FLOAT_EQ(k.scaleX, 1);
    EXPECT_EQ(k.alpha, 255);
}

}  // namespace
}  // namespace qv
