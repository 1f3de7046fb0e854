/*
 * Writes small models and pictures through the tool writers, runs the inspect command on them as a
 * separate process, and compares the JSON and the exit status. The fixture in each test must exist
 * before the tool runs, because files are named relative to the current folder. Status 0 means the
 * file was read, 1 that it was refused, and 2 that the options were wrong.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <nlohmann/json.hpp>

#include "tests/assets/assets_fixture.h"
#include "tests/assets/zkp_model_builder.h"
#include "tools/writers/image_writers.h"
#include "tools/writers/zkp_writer.h"
#include "assets/zkp_reader.h"
#include "tests/support/command_run.h"

namespace qv {
namespace {

// Runs quorvane-tool in the current folder; the exit status and what it printed.
std::pair<int, std::string> tool(const std::string& args) {
    test::CommandRun run = test::runCommand(test::toolCommand(args));
    return {run.status, std::move(run.out)};
}

TEST(Inspect, AZkpModelWithItsPose) {
    test::AssetsFixture f("inspect-zkp");
    f.write("tex/skin.zki", tools::writeZki(3, 2, std::vector<std::uint8_t>(24, 1)));
    f.write("figure.zkp", tools::writeZkp(*test::sampleModel(), kZkp2006));
    // The second number of --pose is the frame, here 15.
    auto [status, text] = tool("inspect figure.zkp --pose 0:15");
    ASSERT_EQ(status, 0) << text;
    const auto j = nlohmann::json::parse(text);
    const auto& m = j["model"];
    EXPECT_EQ(m["counts"]["faces"], 2);
    EXPECT_EQ(m["faces"][0]["corners"].size(), 4u);
    EXPECT_EQ(m["faces"][0]["normal"][2], 1.0);
    // The size is that of skin.zki, 3 by 2, so the texture file was found and loaded with the
    // model.
    EXPECT_EQ(m["textures"][1]["width"], 3);
    EXPECT_EQ(m["textures"][1]["created"], true);
    EXPECT_EQ(m["textures"][0]["inUse"], 0);
    EXPECT_EQ(m["groups"][1]["name"], "face");
    EXPECT_EQ(m["motions"][0]["groupTracks"][1]["keys"][1]["textureIndex"], 1);
    EXPECT_EQ(m["bones"][2]["rest"]["position"][1], 2.0);
    EXPECT_EQ(m["bones"][1]["keys"][0].size(), 2u);
    EXPECT_EQ(m["flags"]["animated"], 1);
    // At frame 15 bone 1 sits on its second key: offset (0.5, 0, 0) and a quarter turn about z,
    // which swings bone 2's rest offset (0, 2, 0) to (2, 0, 0) around bone 1's joint at (0.5, 1, 0).
    const auto& bones = j["pose"]["bones"];
    EXPECT_NEAR(bones[1]["joint"][0].get<double>(), 0.5, 1e-6);
    EXPECT_NEAR(bones[1]["joint"][1].get<double>(), 1.0, 1e-6);
    EXPECT_NEAR(bones[2]["joint"][0].get<double>(), 2.5, 1e-5);
    EXPECT_NEAR(bones[2]["joint"][1].get<double>(), 1.0, 1e-5);
    // Element 12 is the matrix's translation along x, and it equals the x of bone 2's joint.
    EXPECT_NEAR(bones[2]["skinMatrix"][12].get<double>(), 2.5, 1e-5);
    EXPECT_EQ(bones[0]["skinMatrix"][0], 1.0);
}

TEST(Inspect, RefusalsAndBadOptions) {
    test::AssetsFixture f("inspect-bad");
    auto m = test::sampleModel();
    // Only the count changes, no bones are added, so the refusal has to name the number read from
    // the file.
    m->boneCount = 500;
    f.write("bad.zkp", tools::writeZkp(*m, kZkp2006));
    auto [status, text] = tool("inspect bad.zkp");
    EXPECT_EQ(status, 1);
    const auto j = nlohmann::json::parse(text);
    EXPECT_EQ(j["read"], false);
    EXPECT_NE(j["messages"][0].get<std::string>().find("bone count 500"), std::string::npos);
    EXPECT_EQ(j["model"]["counts"]["bones"], 2);  // the default model stays
    f.write("good.zkp", tools::writeZkp(*test::sampleModel(), kZkp2006));
    // The file is a good one, so status 2 can only come from the option: a motion the model lacks,
    // text that is no number, a negative frame and an unknown name.
    for (const char* bad : {"--pose 9:0", "--pose x", "--pose 1:-3", "--frobnicate"})
        EXPECT_EQ(tool(std::string("inspect good.zkp ") + bad).first, 2) << bad;
}

TEST(Inspect, Images) {
    test::AssetsFixture f("inspect-images");
    f.write("a.zki", tools::writeZki(300, 200, std::vector<std::uint8_t>(300 * 200 * 4, 5)));
    f.write("b.psd", tools::writePsd(3, 5, {std::vector<std::uint8_t>(15, 1), std::vector<std::uint8_t>(15, 2), std::vector<std::uint8_t>(15, 3)}, true));
    f.write("c.psd", tools::writePsd(1, 1, {{1}, {2}, {3}}, false, 16));
    auto [zs, zki] = tool("inspect a.zki");
    ASSERT_EQ(zs, 0);
    auto z = nlohmann::json::parse(zki);
    EXPECT_EQ(z["width"], 300.0);
    // Texture sides go up to the next power of two: 300 becomes 512, 200 becomes 256, and below a
    // height of 5 becomes 8.
    EXPECT_EQ(z["texture"]["width"], 512);
    EXPECT_EQ(z["texture"]["height"], 256);
    auto p = nlohmann::json::parse(tool("inspect b.psd").second);
    EXPECT_EQ(p["reader"], "psd");
    EXPECT_EQ(p["channels"], 3);
    EXPECT_EQ(p["texture"]["height"], 8);
    auto g = nlohmann::json::parse(tool("inspect c.psd").second);
    // At 16 bits a channel the psd reader declines the file and the generic one takes over, with
    // the first reader's reason kept in "psdRefused".
    EXPECT_EQ(g["reader"], "generic");
    EXPECT_NE(g["psdRefused"].get<std::string>().find("depth"), std::string::npos);
    // Whether the generic reader manages this file is left open; the two fields only have to
    // agree.
    EXPECT_EQ(g["readable"], !g.contains("refused"));
}

}  // namespace
}  // namespace qv
