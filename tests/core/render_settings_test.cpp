// The render settings fixed before initialisation: stencil shadow volumes from the command line or
// the settings file, off when neither says.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "core/command_line.h"
#include "core/user_settings.h"
#include "tests/device/framework_fixture.h"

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

TEST(RenderSettings, SwitchValuesAreOnOffOrNothing) {
    struct Case {
        const char* text;
        bool known, on;
    };
    const Case cases[] = {{"on", true, true},   {"YES", true, true},   {"true", true, true}, {"1", true, true},
                          {"off", true, false}, {"No", true, false},   {"0", true, false},   {"2", false, false},
                          {"", false, false},   {"onn", false, false}, {"o n", false, false}};
    for (const Case& c : cases) {
        bool on = !c.on;
        EXPECT_EQ(parseSwitchValue(c.text, on), c.known) << c.text;
        if (c.known) EXPECT_EQ(on, c.on) << c.text;
    }
}

TEST(RenderSettings, TheCommandLineWinsOverTheFileAndOffIsTheDefault) {
    EXPECT_EQ(parseArguments({}).options.stencilShadows, -1);
    EXPECT_EQ(parseArguments({"--stencil-shadows"}).options.stencilShadows, 1);
    EXPECT_EQ(parseArguments({"--stencil-shadows", "--no-stencil-shadows"}).options.stencilShadows, 0);
    {
        SettingsFile file("# shadows\nstencil-shadows = on\n");
        EXPECT_TRUE(renderSwitch(-1, "stencil-shadows"));
        EXPECT_FALSE(renderSwitch(0, "stencil-shadows"));
    }
    {
        SettingsFile file("web-page = https://example.org/\n");
        EXPECT_FALSE(renderSwitch(-1, "stencil-shadows"));
        EXPECT_TRUE(renderSwitch(1, "stencil-shadows"));
    }
    SettingsFile file("stencil-shadows = sometimes\n");
    std::string bad;
    EXPECT_FALSE(renderSwitch(-1, "stencil-shadows", &bad));
    EXPECT_EQ(bad, "sometimes");
}

struct StencilStartup : ::testing::Test, test::FrameworkFixture {};

TEST_F(StencilStartup, TheSettingIsInForceFromInitialisationOn) {
    SettingsFile file("stencil-shadows = maybe\n");
    RuntimeOptions off;
    ASSERT_TRUE(start(off));
    EXPECT_FALSE(engine->state().useStencil);
    RuntimeOptions on;
    on.stencilShadows = 1;
    ASSERT_TRUE(start(on));
    EXPECT_TRUE(engine->state().useStencil);
}

}  // namespace
}  // namespace qv
