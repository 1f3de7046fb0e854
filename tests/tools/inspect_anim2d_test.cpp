// quorvane-tool inspect of ZKA and ZKB files, with the evaluated frame.
#include <gtest/gtest.h>

#include <cstdio>
#include <nlohmann/json.hpp>

#include "tests/assets/assets_fixture.h"
#include "tests/support/anim2d_content.h"
#include "tools/writers/zka_writer.h"
#include "tools/writers/zkb_writer.h"
#include "tests/support/command_run.h"

namespace qv {
namespace {

// Returns the exit status and the standard output together, so that a test can show the text when
// the status is wrong.
std::pair<int, std::string> tool(const std::string& args) {
    test::CommandRun run = test::runCommand(test::toolCommand(args));
    return {run.status, std::move(run.out)};
}

TEST(InspectAnim2d, AnAnimationWithItsLayersAtAFrame) {
    test::AssetsFixture f("inspect-zka");
    f.write("art/readme", "");
    ASSERT_TRUE(test::writeSolidPng(f.folder / "art" / "body.png", 64, 32));
    AnimationSlot a;
    test::addImage(a, "body.png", 1, 2);
    test::startLayers(a);
    // The first number of a key is its frame. The body moves from x 10 at frame 0 to x 40 at frame
    // 30, with y 20 and a 90 degree turn at both ends.
    test::addLayer(a, 0, {test::zkaKey(0, 10, 20, 90), test::zkaKey(30, 40, 20, 90)}, "body");
    test::addLayer(a, 1, {test::zkaKey(0, 5, 0)}, "arm");
    f.write("sub/a.zka", tools::writeZka(a, 2004000));
    // --frame takes MOTION:FRAME, here frame 15 of motion 0, halfway between the body's two keys.
    // The path steps up and down again to show that such a path is accepted.
    auto [status, text] = tool("inspect sub/../sub/a.zka --frame 0:15");
    ASSERT_EQ(status, 0) << text;
    const auto j = nlohmann::json::parse(text);
    EXPECT_EQ(j["animation"]["version"], 2004000);
    // The picture in art/ is 64 wide, so 32 shows that its size was not used.
    EXPECT_EQ(j["animation"]["images"][0]["size"][0], 32);  // body.png is not beside the file
    const auto& layers = j["frame"]["layers"];
    ASSERT_EQ(layers.size(), 3u);
    // Halfway between the keys: 10 + (40 - 10) * 15 / 30 = 25. The two added layers are at 1 and
    // 2, after the entry at 0.
    EXPECT_NEAR(layers[1]["x"].get<double>(), 25, 1e-4);
    // The child's origin: (5, 0) turned a quarter and moved to the parent's (25, 20).
    EXPECT_NEAR(layers[2]["world"][3][0].get<double>(), 25, 1e-4);
    // Row 3 of the matrix is the translation. The quarter turn takes (5, 0) to (0, 5), and the
    // parent's y of 20 makes it 25.
    EXPECT_NEAR(layers[2]["world"][3][1].get<double>(), 25, 1e-4);

    // Beside the file the image is found and the old version's pivot is half its size.
    f.write("art/b.zka", tools::writeZka(a, 2004000));
    auto [s2, t2] = tool("inspect art/b.zka");
    ASSERT_EQ(s2, 0) << t2;
    const auto k = nlohmann::json::parse(t2);
    EXPECT_EQ(k["animation"]["images"][0]["pivot"][0], 32);
    EXPECT_EQ(k["animation"]["images"][0]["texture"], true);
}

TEST(InspectAnim2d, AFigureWithItsDeformedPositions) {
    test::AssetsFixture f("inspect-zkb");
    FlatModelSlot fig;
    test::setBones(fig, {{0, 0, 0, 0}, {0, 0, 0, 0}});
    // Only bone 1 gets a key, which moves it by (3, 4) at frame 0. The vertex at (1, 1) must
    // therefore come out at (4, 5).
    fig.bones[1].keyLists[0] = {test::zkbKey(0, 3, 4)};
    test::addVertex(fig, 1, 1, 1);
    f.write("fig.zkb", tools::writeZkb(fig, 2004020));
    auto [status, text] = tool("inspect fig.zkb --frame 0:0");
    ASSERT_EQ(status, 0) << text;
    const auto j = nlohmann::json::parse(text);
    EXPECT_EQ(j["figure"]["version"], 2004020);
    EXPECT_EQ(j["frame"]["pose"]["skinnedPositions"][0][0], 4.0);
    EXPECT_EQ(j["frame"]["pose"]["skinnedPositions"][0][1], 5.0);
    EXPECT_EQ(j["frame"]["pose"]["bones"][1]["animated"][3][0], 3.0);
}

TEST(InspectAnim2d, RefusalsAndBadOptions) {
    test::AssetsFixture f("inspect-bad");
    f.write("bad.zkb", "QVX1234");  // no signature: the name says what it should be
    auto [status, text] = tool("inspect bad.zkb");
    EXPECT_EQ(status, 1);
    // A refused file still gives JSON on the standard output, with the reason in messages, so the
    // text can be parsed although the status is 1.
    const auto j = nlohmann::json::parse(text);
    EXPECT_EQ(j["read"], false);
    EXPECT_EQ(j["messages"][0], "bad.zkb は、ＺＫＢ形式ではありません。");
    AnimationSlot a;
    f.write("a.zka", tools::writeZka(a, 2004050));
    // A value that is not a number, a motion the file does not have and a missing value all count
    // as bad options: status 2, not the 1 of a refused file.
    EXPECT_EQ(tool("inspect a.zka --frame 1:x").first, 2);
    EXPECT_EQ(tool("inspect a.zka --frame 5:0").first, 2);  // one motion only
    EXPECT_EQ(tool("inspect a.zka --frame").first, 2);
}

}  // namespace
}  // namespace qv
