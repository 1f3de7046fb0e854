// quorvane-tool-full loads the window, GL, font, video and music libraries only for the commands that
// use them: its device, font and inspector come from the render module, video, music and the encoders
// from the media module, each opened when first needed.
#include <gtest/gtest.h>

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

}  // namespace
}  // namespace qv
