/*
 * Checks how the program decides what to open when it starts, from the raw arguments to the scene
 * that results. Arguments are first parsed into options and a quoted command line; a second step
 * strips that line to a path and accepts it only if it names a ZKP model. The start-up tests then
 * give such a line, or an empty one, to an engine standing in a prepared folder and look at the
 * run mode, the slots and the window caption. The start files must be written before startUp is
 * called, since it makes its choice there and then.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "core/command_line.h"
#include "core/engine.h"
#include "core/windows_version.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/temp_folder.h"
#include "world/engine_state.h"
#include "world/model_slot.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

TEST(CommandLine, TheOriginalRuleDropsFirstAndLastCharacter) {
    struct Case {
        std::string line;
        std::string path;
        bool zkp;
    };
    const Case cases[] = {
        {"\"C:\\m\\a.zkp\"", "C:\\m\\a.zkp", true},
        {"\"A.ZKP\"", "A.ZKP", true},          // the extension test ignores case
        {"xa.zkpx", "a.zkp", true},            // unquoted: loses its first and last characters
        {"a.zkpx", ".zkp", false},             // ".zkp" has no extension: its only "." is the first character
        {"abc.zkp", "bc.zk", false},
        {"\"movie.zkv\"", "movie.zkv", false}, // only models are taken from the command line
        {"\"x\"", "x", false},
        {"\"\"", "", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(modelPathOfCommandLine(c.line), c.path) << c.line;
        EXPECT_EQ(namesZkpModel(modelPathOfCommandLine(c.line)), c.zkp) << c.line;
    }
}

// Only the first bare name reaches the command line; other.zkp is dropped without an error. The
// quotes are put on here because the rule above takes one character off each end. As m.zkp is not
// in the working folder, it stays relative.
TEST(CommandLine, ArgumentsBuildTheQuotedLineAndOurOptions) {
    const ParsedArguments p = parseArguments(
        {"--headless", "--frames", "60", "--fixed-step", "16.667", "--data", "/d", "m.zkp", "other.zkp",
         "--screenshot", "out.png", "--verbose"});
    EXPECT_TRUE(p.error.empty()) << p.error;
    EXPECT_EQ(p.commandLine, "\"m.zkp\"");
    EXPECT_TRUE(p.options.headless);
    EXPECT_EQ(p.options.frames, 60);
    EXPECT_DOUBLE_EQ(p.options.fixedStepMs, 16.667);
    EXPECT_EQ(p.options.dataDir, "/d");
    EXPECT_EQ(p.options.screenshot, (fs::current_path() / "out.png").string());
    EXPECT_TRUE(p.options.verbose);
}

TEST(CommandLine, ARelativeModelPathIsMadeAbsoluteBeforeStartUpChangesFolder) {
    test::WorkingFolderGuard guard;
    const fs::path dir = test::makeTempFolder("cmdline-relative");
    // The file has to exist, as only a name that is found is made absolute.
    test::writeFile(dir / "models" / "m.zkp", "");
    fs::current_path(dir);
    EXPECT_EQ(parseArguments({"models/m.zkp"}).commandLine, "\"" + (dir / "models" / "m.zkp").string() + "\"");
    // A name that is not there stays as it was given.
    EXPECT_EQ(parseArguments({"missing.zkp"}).commandLine, "\"missing.zkp\"");
}

// Covers a missing value, zero, a fraction, a word in place of a number, a negative step and an
// unknown option. Only the presence of an error is checked, not its wording.
TEST(CommandLine, BadOptionsAreRefused) {
    const std::vector<std::vector<std::string>> bad = {
        {"--frames"}, {"--frames", "0"}, {"--frames", "2.5"}, {"--frames", "x"}, {"--fixed-step", "-1"},
        {"--fixed-step", "abc"}, {"--data"}, {"--nonsense"}, {"--screenshot"},
    };
    for (const auto& args : bad) EXPECT_FALSE(parseArguments(args).error.empty()) << args[0];
}

TEST(WindowsVersion, ProbeTable) {
    struct Case {
        PlatformId platform;
        int major, minor, value;
    };
    const Case cases[] = {
        {PlatformId::Win32s, 3, 1, 1}, {PlatformId::Windows9x, 4, 10, 2}, {PlatformId::Unknown, 5, 1, 0},
        {PlatformId::NT, 4, 0, 3},     {PlatformId::NT, 5, 0, 4},         {PlatformId::NT, 5, 1, 5},
        {PlatformId::NT, 6, 0, 3},     {PlatformId::NT, 6, 1, 5},
    };
    for (const Case& c : cases)
        EXPECT_EQ(windowsVersionValue(c.platform, c.major, c.minor), c.value) << c.major << "." << c.minor;
    EXPECT_EQ(windowsVersionOfThisMachine(), 5);
}

// An engine over a data folder made for the test; no device, so initialise is not run.
struct DataFolderEngine : test::TestServices {
    test::WorkingFolderGuard guard;
    fs::path data;
    Engine engine{platform({.device = false, .window = true})};

    explicit DataFolderEngine(const std::string& name) : TestServices(16.667), data(test::makeTempFolder(name)) {
        // No data folder is passed to the engine, so the working folder is what tells it where the
        // start files are. This must happen before startUp.
        fs::current_path(data);
        engine.state().programPath = "/opt/q/Viewer.exe";
    }
};

TEST(StartUp, MovieIsTakenBeforeTheProgram) {
    DataFolderEngine e("startup-order");
    test::writeFile(e.data / "Movie.ZKV", "ZKV");
    test::writeFile(e.data / "Program.ZKS", "ZKS");
    e.engine.startUp("");
    // A damaged movie is refused with its message and the fresh movie plays in its place: the program is
    // not run instead.
    EXPECT_EQ(e.engine.state().runMode, RunMovie);
    EXPECT_EQ(e.engine.state().movieState, MoviePlaying);
    EXPECT_TRUE(e.engine.state().movieRepeat);
    EXPECT_EQ(e.headless.caption(), " Viewer");
}

TEST(StartUp, ProgramRunsTheScriptWhenItIsTheOnlyStartFile) {
    DataFolderEngine e("startup-program");
    // Even an empty program switches to script mode: the mode follows from the file being there,
    // not from a script that does anything.
    test::writeFile(e.data / "Program.ZKS", "");
    e.engine.startUp("");
    EXPECT_EQ(e.engine.state().runMode, RunScript);
}

TEST(StartUp, NoStartFileLeavesAnEmptyScene) {
    DataFolderEngine e("startup-empty");
    // Set beforehand, so that the check below shows startUp leaving the caption alone when it
    // finds nothing to open.
    e.headless.setCaption(e.engine.state().productTitle);
    e.engine.startUp("");
    EXPECT_EQ(e.engine.state().runMode, RunNothing);
    EXPECT_EQ(e.headless.caption(), e.engine.state().productTitle);
    EXPECT_EQ(e.engine.state().clearColour[0], 128);
}

// The named model is not in the folder, yet the first object slot is filled and the start files
// are still skipped. The caption is the command line as given, quotes included, and not the path
// taken out of it.
TEST(StartUp, ACommandLineModelSkipsTheStartFilesAndSetsTheCaption) {
    DataFolderEngine e("startup-model");
    test::writeFile(e.data / "Program.ZKS", "");
    e.engine.startUp("\"figure.ZKP\"");
    EXPECT_EQ(e.engine.state().runMode, RunNothing);
    EXPECT_NE(e.engine.state().objectSlots[0], nullptr);
    EXPECT_EQ(e.headless.caption(), "\"figure.ZKP\"");
}

// The movie would have played had the command line been empty. Naming it there has the opposite
// effect: the line is not a model, so nothing is loaded from it, and as it is not empty the start
// files are not tried either.
TEST(StartUp, ACommandLineMovieLoadsNothing) {
    DataFolderEngine e("startup-cmd-movie");
    test::writeFile(e.data / "Movie.ZKV", "ZKV");
    e.headless.setCaption("title");
    e.engine.startUp("\"Movie.ZKV\"");
    EXPECT_EQ(e.engine.state().runMode, RunNothing);
    EXPECT_EQ(e.engine.state().objectSlots[0], nullptr);
    EXPECT_EQ(e.headless.caption(), "title");
}

}  // namespace
}  // namespace qv

namespace qv {
namespace {

TEST(StartUp, AToolNamesAModelOfAnyFormatFromItsOwnFolder) {
    DataFolderEngine e("startup-tool-model");
    // A DXF text with a single four-cornered face: the unit square through (0,0), (1,0), (1,1) and
    // (0,1) at height 0.
    const std::string face =
        "0\nSECTION\n2\nENTITIES\n0\n3DFACE\n8\n0\n10\n0.0\n20\n0.0\n30\n0.0\n11\n1.0\n21\n0.0\n31\n0.0\n"
        "12\n1.0\n22\n1.0\n32\n0.0\n13\n0.0\n23\n1.0\n33\n0.0\n0\nENDSEC\n0\nEOF\n";
    test::writeFile(e.data / "elsewhere" / "Quad.dxf", face);
    test::writeFile(e.data / "Program.ZKS", "");
    // Takes a plain path without quotes, unlike startUp, and a format other than ZKP.
    EXPECT_TRUE(e.engine.startUpWithModel((e.data / "elsewhere" / "Quad.dxf").string()));
    const auto& st = e.engine.state();
    ASSERT_NE(st.modelSlots[0], nullptr);
    EXPECT_GT(st.modelSlots[0]->faceCount, 0);
    EXPECT_NE(st.objectSlots[0], nullptr);
    EXPECT_EQ(st.runMode, RunNothing);  // the start files are not tried
    // The working folder has moved to the model's own, away from the one the engine was started
    // in.
    EXPECT_EQ(fs::current_path(), e.data / "elsewhere");
}

}  // namespace
}  // namespace qv
