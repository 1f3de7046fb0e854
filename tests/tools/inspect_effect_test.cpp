// quorvane-tool inspect FILE.fx: both forms of effect file, their techniques, passes, states and
// parameters as JSON, the generated GLSL with --glsl, and a refusal naming the line.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "tests/support/command_run.h"
#include "tests/support/temp_folder.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

nlohmann::json inspect(const fs::path& folder, const std::string& args, int& status) {
    // The command runs inside the folder, so files are given by bare name and messages carry that
    // name too, as in "fog.fx(3)" below.
    const test::CommandRun run =
        test::runCommand("cd '" + folder.string() + "' && " + test::toolCommand("inspect " + args), folder / "stderr.txt");
    status = run.status;
    // With exceptions off, output that is not JSON gives a discarded value instead of throwing,
    // and the test fails on its own checks.
    return nlohmann::json::parse(run.out, nullptr, false);
}

TEST(InspectEffect, ADirect3D9FileShowsItsTechniquesStatesParametersAndItsGlsl) {
    const fs::path dir = test::makeTempFolder("inspect-effect");
    fs::copy_file(fs::path(QV_SOURCE_DIR) / "tests/data/hlsl/HLSL_3D.fx", dir / "HLSL_3D.fx");
    int status = -1;
    const nlohmann::json j = inspect(dir, "HLSL_3D.fx --glsl", status);
    ASSERT_EQ(status, 0);
    ASSERT_TRUE(j.is_object());
    EXPECT_EQ(j["effectFormat"], "direct3d9");
    EXPECT_EQ(j["compiles"], true);
    std::vector<std::string> names;
    for (const auto& t : j["techniques"]) names.push_back(t["name"]);
    // The order matters as well as the names: RenderBlend has to be at index 5 for the lookups
    // that follow.
    EXPECT_EQ(names, (std::vector<std::string>{"ShadowMapTex", "ShadowMapDraw", "DepthOfFieldTex", "SpecularDraw",
                                               "BloomDraw", "RenderBlend"}));
    const auto& blend = j["techniques"][5]["passes"][0];
    EXPECT_EQ(blend["states"][2], nlohmann::json({{"state", "ZEnable"}, {"value", 0}}));
    EXPECT_EQ(blend["pixelShader"]["entry"], "BlendPS");
    EXPECT_NE(blend["fragmentGlsl"].get<std::string>().find("uniform sampler2D qv_s_Sampler2;"), std::string::npos);
    bool ambient = false;
    for (const auto& p : j["parameters"])
        if (p["name"] == "Ambient") ambient = p["initial"] == nlohmann::json({0.2f, 0.2f, 0.2f, 1.0f});
    EXPECT_TRUE(ambient);
    bool shadowSampler = false;
    // Name and texture must match in the same entry, so a ShadowSampler tied to another texture is
    // not enough. The sampler's place in the list is left open.
    for (const auto& s : j["samplers"]) shadowSampler |= s["name"] == "ShadowSampler" && s["texture"] == "ShadowTex";
    EXPECT_TRUE(shadowSampler);
}

TEST(InspectEffect, OurOwnFormatAndARefusedFileAreShownToo) {
    const fs::path dir = test::makeTempFolder("inspect-effect-forms");
    fs::copy_file(fs::path(QV_SOURCE_DIR) / "Data/System/HLSL_2D.fx", dir / "own.fx");
    int status = -1;
    const nlohmann::json own = inspect(dir, "own.fx", status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(own["effectFormat"], "qvfx");
    EXPECT_EQ(own["techniques"][0]["name"], "Screen");
    // The same file is inspected with and without --glsl, so the programs are shown to depend on
    // the option and not on the file.
    EXPECT_FALSE(own["techniques"][0]["passes"][0].contains("vertexGlsl")) << "no --glsl, no programs";
    const nlohmann::json withGlsl = inspect(dir, "own.fx --glsl", status);
    EXPECT_NE(withGlsl["techniques"][0]["passes"][0]["fragmentGlsl"].get<std::string>().find("qv_FragColor"), std::string::npos);

    std::FILE* f = std::fopen((dir / "fog.fx").c_str(), "w");
    ASSERT_NE(f, nullptr);
    // The state stands on the third line of this text, after the shader and the technique's
    // opening line. Moving it changes the (3) expected in the refusal.
    std::fputs("float4 PS() : COLOR0 { return 1; }\ntechnique T {\n  pass P { FogEnable = TRUE; }\n}\n", f);
    // Closing writes out the buffered text, so it has to come before the tool reads the file.
    std::fclose(f);
    const nlohmann::json refused = inspect(dir, "fog.fx", status);
    // The refusal is part of the JSON on the standard output, so it can be read although the
    // status is 1.
    EXPECT_EQ(status, 1);
    EXPECT_NE(refused["refused"].get<std::string>().find("fog.fx(3): a pass cannot set the state \"FogEnable\""),
              std::string::npos)
        << refused.dump();
}

}  // namespace
}  // namespace qv
