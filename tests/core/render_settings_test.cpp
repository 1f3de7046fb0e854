// Stencil shadow volumes and toon shading, render settings fixed before initialisation: from the
// command line or the settings file, off when neither says.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "core/command_line.h"
#include "tests/display/framework_fixture.h"
#include "tools/demo/toon_ramp.h"
#include "world/engine_state.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

// XDG_CONFIG_HOME pointed at a folder of the test's own, holding `settings`, for as long as it lives.
struct SettingsFile {
    fs::path dir = test::makeTempFolder("render-settings");
    std::string saved;
    // Kept apart from the saved text, so that a variable set to nothing is told from one that was
    // not set.
    bool had = false;
    explicit SettingsFile(const std::string& text) {
        // The text is copied before setenv, which may invalidate the pointer that getenv returned.
        if (const char* v = std::getenv("XDG_CONFIG_HOME")) had = true, saved = v;
        ::setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
        fs::create_directories(dir / "quorvane");
        // The stream is a temporary: it is flushed and closed at the end of this statement, so the
        // file is complete before an engine reads it.
        std::ofstream(dir / "quorvane" / "settings") << text;
    }
    // Puts the environment back as it was, so that later tests in the same process do not read
    // this folder's settings.
    ~SettingsFile() {
        if (had) ::setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
        else ::unsetenv("XDG_CONFIG_HOME");
    }
};

// The value has three states: -1 when the command line says nothing, which leaves the choice to
// the settings file, 1 for on and 0 for off. The two flags count as different options, so giving
// both is no repetition and the later one wins.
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
    // With on in the file and option 0 the result is off; with off in the file and option 1 it is
    // on. The file is heard only when the option is -1.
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
        // Must be alive before the engine starts, since the setting is taken during start-up; it
        // goes at the end of each round, which restores the variable for the next.
        SettingsFile file(c.file);
        ASSERT_TRUE(startWith(c.option));
        EXPECT_EQ(engine->state().useStencil, c.on);
    }
}

// Both orders are tried, which shows that the last flag decides and not a fixed preference for one
// of them.
TEST(RenderSettings, ToonIsAnOptionEitherWay) {
    EXPECT_EQ(parseArguments({}).options.toon, -1);
    EXPECT_EQ(parseArguments({"--toon"}).options.toon, 1);
    EXPECT_EQ(parseArguments({"--toon", "--no-toon"}).options.toon, 0);
    EXPECT_EQ(parseArguments({"--no-toon", "--toon"}).options.toon, 1);
    EXPECT_NE(usageText().find("--toon"), std::string::npos);
}

// Toon shading takes its ramp from the data folder's System/Toon.JPG at initialisation.
struct ToonStartup : ::testing::Test, test::FrameworkFixture {
    // The ramp is written before the engine is built and initialised, as it is loaded there. The
    // cases without a ramp rely on the temporary folder holding none from an earlier case.
    bool startWith(int option, bool ramp) {
        const fs::path dir = test::makeTempFolder("toon-startup");
        if (ramp) {
            // An EXPECT, because an ASSERT cannot be used in a function that returns a value.
            EXPECT_TRUE(tools::writeToonRamp(dir.string()));
        }
        RuntimeOptions options;
        options.toon = option;
        options.dataDir = dir.string();
        build(frameworkPlatform(), options);
        return engine->initialise((dir / "quorvane").string()).ok();
    }
    bool noticed(const std::string& text) const {
        for (const std::string& line : notices.lines)
            if (line.find(text) != std::string::npos) return true;
        return false;
    }
};

TEST_F(ToonStartup, TheSettingLoadsTheRampAndOffIsTheDefault) {
    struct Case {
        const char* file;
        int option;
        bool ramp;
        // Two separate results: with toon on and no image to load, the setting stays on while the
        // ramp counts as not loaded.
        bool on, loaded;
        const char* notice;  // a part of the notice said, or nothing
    };
    const Case cases[] = {
        {"stencil-shadows = on\n", -1, true, false, false, nullptr},  // nothing said: off, the ramp unread
        {"toon = on\n", -1, true, true, true, nullptr},
        {"toon = True\n", -1, true, true, true, nullptr},
        {"toon = on\n", 0, true, false, false, nullptr},  // the command line wins
        {"toon = off\n", 1, true, true, true, nullptr},
        {"toon = on\n", -1, false, true, false, "System/Toon.JPG could not be loaded"},
        {"toon = sometimes\n", -1, true, false, false, "toon = sometimes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " option " + std::to_string(c.option) + (c.ramp ? " ramp" : " no ramp"));
        SettingsFile file(c.file);
        // The fixture serves all the cases, so notices from the case before would otherwise be
        // counted here.
        notices.lines.clear();
        ASSERT_TRUE(startWith(c.option, c.ramp));
        EXPECT_EQ(engine->state().useToon, c.on);
        EXPECT_EQ(engine->state().toon.available != 0, c.loaded);
        // The texture and its size are looked at only where a ramp is expected.
        if (c.loaded) {
            EXPECT_NE(engine->state().toon.texture, nullptr);
            EXPECT_EQ(engine->state().toon.size[0], float(tools::kToonRampSize));
        }
        if (c.notice) {
            EXPECT_TRUE(noticed(c.notice)) << c.notice;
        } else {
            // A case without a notice demands silence: not even an unrelated notice may appear.
            EXPECT_TRUE(notices.lines.empty()) << notices.lines.front();
        }
    }
}

}  // namespace
}  // namespace qv
