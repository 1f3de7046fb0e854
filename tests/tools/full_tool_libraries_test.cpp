// quorvane-tool-full loads the window, GL, font, video and music libraries only for the commands that
// use them: its device, font and inspector come from the render module, video, music and the encoders
// from the media module, each opened when first needed.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/command_run.h"
#include "tests/support/temp_folder.h"

namespace qv {
namespace {

TEST(FullTool, OnlyTheCommandsThatRenderLoadTheGlAndWindowLibraries) {
    const auto dir = test::makeTempFolder("full-tool-libraries");
    struct Case {
        std::string arguments;
        bool renders;  // the render module and the GL libraries are loaded
    };
    const Case cases[] = {
        {"--version", false},
        {"inspect Data/Demo/figure.zkp", false},
        {"inspect ScriptDemo/Program.ZKS", false},
        {"render Data/Demo/figure.zkp --frames 1 --size 64x48 --out '" + (dir / "frames").string() + "'", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        const std::string started = test::librariesStarted("quorvane-tool-full", c.arguments);
        ASSERT_NE(started.find("libc.so"), std::string::npos) << "the loader's report was not read";
        for (const char* heavy : {"libSDL2", "libEGL", "libGL", "quorvane-render"})
            EXPECT_EQ(started.find(heavy) != std::string::npos, c.renders) << heavy << "\n" << started;
        // A model without video or MIDI needs neither, even when it is drawn.
        for (const char* media : {"libavcodec", "libfluidsynth", "quorvane-media"})
            EXPECT_EQ(started.find(media), std::string::npos) << media << " was loaded:\n" << started;
    }
}

// A full tool without its modules beside it still starts; the command that needs one fails and says
// which file it could not load.
TEST(FullTool, AMissingModuleIsSaidByTheCommandThatNeedsIt) {
    const auto dir = test::makeTempFolder("lone-full-tool");
    std::filesystem::copy_file(std::string(QV_BIN_DIR) + "/quorvane-tool-full", dir / "quorvane-tool-full");
    const std::string tool = "cd '" + dir.string() + "' && ./quorvane-tool-full ";
    const std::string figure = std::string(QV_BIN_DIR) + "/Data/Demo/figure.zkp";
    const test::CommandRun version = test::runCommand(tool + "--version", dir / "version.err");
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.err, "");
    struct Case {
        std::string arguments;
        const char* module;
    };
    const Case cases[] = {
        {"render '" + figure + "' --frames 1 --size 64x48 --out '" + (dir / "frames").string() + "'", "quorvane-render.so"},
        {"export '" + figure + "' --frames 1 --size 64x48 --out '" + (dir / "out.mp4").string() + "'", "quorvane-media.so"},
        {"inspect '" + std::string(QV_SOURCE_DIR) + "/tests/data/hlsl/HLSL_3D.fx' --glsl", "quorvane-shaders.so"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        const test::CommandRun run = test::runCommand(tool + c.arguments, dir / "command.err");
        EXPECT_NE(run.status, 0);
        EXPECT_NE(run.err.find("cannot load " + (dir / c.module).string()), std::string::npos) << run.err;
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "out.mp4"));
}

}  // namespace
}  // namespace qv
