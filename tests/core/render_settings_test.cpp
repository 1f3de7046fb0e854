// Stencil shadow volumes, a render setting fixed before initialisation: from the command line or the
// settings file, off when neither says.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "core/command_line.h"
#include "tests/display/framework_fixture.h"
#include "world/engine_state.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

// XDG_CONFIG_HOME pointed at a folder of the test's own, holding `settings`, for as long as it lives.
struct SettingsFile {
    fs::path dir = test::makeTempFolder("render-settings");
    std::string saved;
    bool had = false;
    explicit SettingsFile(const std::string& text) {
        if (const char* v = std::getenv("XDG_CONFIG_HOME")) had = true, saved = v;
        ::setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
        fs::create_directories(dir / "quorvane");
        std::ofstream(dir / "quorvane" / "settings") << text;
    }
    ~SettingsFile() {
        if (had) ::setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
        else ::unsetenv("XDG_CONFIG_HOME");
    }
};

TEST(RenderSettings, StencilShadowsAreAnOptionEitherWay) {
    EXPECT_EQ(parseArguments({}).options.stencilShadows, -1);
    EXPECT_EQ(parseArguments({"--stencil-shadows"}).options.stencilShadows, 1);
    EXPECT_EQ(parseArguments({"--stencil-shadows", "--no-stencil-shadows"}).options.stencilShadows, 0);
}

struct StencilStartup : ::testing::Test, test::FrameworkFixture {
    bool startWith(int option) {
        RuntimeOptions options;
        options.stencilShadows = option;
        return start(options);
    }
};

TEST_F(StencilStartup, TheCommandLineWinsOverTheSettingsFileAndOffIsTheDefault) {
    struct Case {
        const char* file;
        int option;
        bool on;
    };
    const Case cases[] = {
        {"web-page = https://example.org/\n", -1, false},  // nothing said: off
        {"# shadows\nstencil-shadows = on\n", -1, true},
        {"stencil-shadows = YES\n", -1, true},
        {"stencil-shadows = on\n", 0, false},
        {"stencil-shadows = off\n", 1, true},
        {"stencil-shadows = maybe\n", -1, false},  // neither on nor off: off, and said
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        SettingsFile file(c.file);
        ASSERT_TRUE(startWith(c.option));
        EXPECT_EQ(engine->state().useStencil, c.on);
    }
}

}  // namespace
}  // namespace qv
