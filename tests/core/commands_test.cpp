/*
 * Drives an engine built on test doubles with menu commands, window events, options and settings
 * files, and checks what reaches the window, the sound device, the launcher and the message lists.
 * CommandFixture puts a queued file chooser and a recording launcher into the platform when
 * start() builds the engine, so its audio and withLauncher fields must be set before that call.
 * Input then goes in through dispatchMessage. Tests that depend on the settings file point
 * XDG_CONFIG_HOME at a temporary folder and write the file before the engine starts.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "audio/sound_device.h"
#include "core/command_line.h"
#include "core/user_settings.h"
#include "core/window_sizing.h"
#include "platform/audio/capture_output.h"
#include "platform/process/launcher.h"
#include "display/device_framework.h"
#include "base/ui/menu_resource.h"
#include "tests/display/framework_fixture.h"
#include "world/file_chooser.h"
#include "tools/writers/audio_writers.h"
#include "world/file_ops.h"
#include "world/engine_state.h"

namespace qv {
namespace {

namespace fs = std::filesystem;
using test::FrameworkFixture;

// A dialog that answers with the paths queued, and remembers what it was asked.
class QueuedChooser final : public FileChooser {
public:
    // The request is recorded even when no answer is queued. An empty string, queued or from an
    // empty queue, stands for a cancelled dialog.
    std::string choose(const FileChoice& request) override {
        requests.push_back(request);
        if (answers.empty()) return {};
        std::string a = answers.front();
        answers.erase(answers.begin());
        return a;
    }
    std::vector<std::string> answers;
    std::vector<FileChoice> requests;
};

// Reports success without starting anything, so no browser opens during a test run.
class RecordingLauncher final : public ProgramLauncher {
public:
    bool launch(const std::vector<std::string>& argv) override {
        launched.push_back(argv);
        return true;
    }
    std::vector<std::vector<std::string>> launched;
};

// XDG_CONFIG_HOME pointed at a folder of the test's own for as long as it lives.
struct ConfigHome {
    fs::path dir = test::makeTempFolder("config-home");
    std::string saved;
    // Tells an unset variable from one set to an empty string, so the destructor can restore
    // either state.
    bool had = false;
    ConfigHome() {
        // The comma joins both assignments under the if. The value is copied because the pointer
        // from getenv may not survive the setenv that follows.
        if (const char* v = std::getenv("XDG_CONFIG_HOME")) had = true, saved = v;
        ::setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
    }
    // The environment belongs to the whole process, so without this later tests would read this
    // test's folder.
    ~ConfigHome() {
        if (had)
            ::setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
        else
            ::unsetenv("XDG_CONFIG_HOME");
    }
};

struct CommandFixture : FrameworkFixture {
    QueuedChooser chooser;
    RecordingLauncher launcher;
    bool withLauncher = true;
    // Not owned. A test that sets it keeps the output alive itself, declared ahead of the fixture
    // so that it is destroyed after it.
    AudioOutput* audio = nullptr;
    // Replaces options.dataDir with a new temporary folder, whatever the caller passed. The
    // chooser's answers can still be queued afterwards, since the platform holds a pointer to it.
    bool start(RuntimeOptions options = {}) {
        const auto dir = test::makeTempFolder("commands");
        options.dataDir = dir.string();
        Platform p = frameworkPlatform();
        p.chooser = &chooser;
        p.launcher = withLauncher ? &launcher : nullptr;
        p.audio = audio;
        build(p, options);
        return engine->initialise((dir / "quorvane").string()).ok();
    }
    void command(int id) { engine->dispatchMessage(WindowEvent{WindowEvent::Kind::Command, id}); }
};

TEST(Commands, EscapeClosesAtOnceAndTheExitCommandAsksFirst) {
    CommandFixture f;
    ASSERT_TRUE(f.start());
    f.engine->dispatchMessage(WindowEvent{WindowEvent::Kind::KeyDown, 0x1B});
    EXPECT_EQ(f.window.closes, 0);  // pressing is not enough: the release closes
    f.engine->dispatchMessage(WindowEvent{WindowEvent::Kind::KeyUp, 0x1B});
    EXPECT_EQ(f.window.closes, 1);
    EXPECT_TRUE(f.messages.asked.empty());

    CommandFixture g;
    ASSERT_TRUE(g.start());
    g.messages.answer = false;
    // Moves the time on so that the lastTime check below has a difference to find: the clock must
    // be reset after the question, not merely left as it was.
    g.clock.advance(500);
    g.command(kCommandExit);
    ASSERT_EQ(g.messages.asked.size(), 1u);
    EXPECT_EQ(g.messages.asked[0], "終了しても、よろしいですか？");
    EXPECT_EQ(g.window.closes, 0);
    EXPECT_EQ(g.engine->state().clock.lastTime, g.clock.nowMs());  // the time spent asking is not caught up
    g.messages.answer = true;
    g.command(kCommandExit);
    EXPECT_EQ(g.window.closes, 1);
    g.passes(2);
    EXPECT_TRUE(g.engine->quitting());
}

TEST(Commands, TheMovieCommandChoosesAZkvAndWorksInItsFolder) {
    CommandFixture f;
    ASSERT_TRUE(f.start());
    const fs::path movies = test::makeTempFolder("chosen-movies");
    test::writeFile(movies / "x.zkv", "");
    // The first command gets the file, the second an empty answer, which means cancel.
    f.chooser.answers = {(movies / "x.zkv").string(), ""};
    f.command(kCommandOpenMovie);
    ASSERT_EQ(f.chooser.requests.size(), 1u);
    const FileChoice& asked = f.chooser.requests[0];
    EXPECT_EQ(asked.title, "読み込むムービーファイル( ZKV )を選択して下さい");
    EXPECT_EQ(asked.filterText, "ZKV Files (*.ZKV)");
    EXPECT_EQ(asked.pattern, "*.ZKV");
    EXPECT_EQ(asked.startFolder, f.engine->state().dataFolder);
    // The working folder is the chosen file's, so the movie's items resolve from there.
    EXPECT_EQ(fs::canonical(test::WorkingFolderGuard::current()), fs::canonical(movies));
    EXPECT_EQ(f.engine->state().lastDialogFolder, movies.string());
    // The empty file is refused with its message and the fresh movie plays, repeating, in run mode 4.
    EXPECT_EQ(f.engine->state().runMode, RunMovie);
    EXPECT_EQ(f.engine->state().movieState, MoviePlaying);
    EXPECT_TRUE(f.engine->state().movieRepeat);

    // The next dialog starts where the last file was chosen; cancelling loads nothing.
    f.engine->state().runMode = RunNothing;
    // The run mode was set to RunNothing just before, so a load despite the cancelled dialog would
    // show as a change.
    f.command(kCommandOpenMovie);
    EXPECT_EQ(f.chooser.requests[1].startFolder, movies.string());
    EXPECT_EQ(f.engine->state().runMode, RunNothing);
}

TEST(Commands, TheMidiCommandsChooseAMidiFileAndStopTheOtherPlayer) {
    const fs::path music = test::makeTempFolder("chosen-music");
    test::writeFile(music / "song.mid", tools::midiFile(0, 96, {tools::midiNoteTrack({60, 64}, 960)}));
    std::unique_ptr<CaptureOutput> capture;
    ASSERT_TRUE(CaptureOutput::create((music / "capture.wav").string(), capture).ok());
    CommandFixture f;
    // Must come before start(), which copies the pointer into the platform.
    f.audio = capture.get();
    ASSERT_TRUE(f.start());
    SoundDevice& sound = soundDeviceOf(*f.engine);
    // One answer for each of the three commands below, all with the same file.
    f.chooser.answers = {(music / "song.mid").string(), (music / "song.mid").string(), (music / "song.mid").string()};
    f.command(kCommandMidiMci);
    EXPECT_TRUE(sound.mci.playing);
    EXPECT_TRUE(sound.mci.loop);
    f.command(kCommandMidiDirectMusic);
    EXPECT_FALSE(sound.mci.playing);  // the media player stopped first
    // Played by its whole path: the working folder is put back where the dialog found it.
    EXPECT_EQ(sound.directMusic.currentFile, (music / "song.mid").string());
    // canonical() resolves links, so two spellings of one folder cannot pass as different folders.
    EXPECT_NE(fs::canonical(test::WorkingFolderGuard::current()), fs::canonical(music));
    EXPECT_TRUE(sound.directMusic.track);
    // Switches back the other way, so that stopping is checked for both players.
    f.command(kCommandMidiMci);
    EXPECT_TRUE(sound.directMusic.currentFile.empty());  // DirectMusic stopped first
    EXPECT_TRUE(sound.mci.playing);
    ASSERT_EQ(f.chooser.requests.size(), 3u);
    for (const FileChoice& r : f.chooser.requests) {
        EXPECT_EQ(r.title, "読み込む MIDI ファイルを選択して下さい");
        EXPECT_EQ(r.filterText, "MID Files (*.MID)");
    }
    EXPECT_TRUE(f.messages.shown.empty());
}

// The extension is what follows the last dot, compared whole: "a.zkp.txt" and "a.zkpx" are
// refused. A name that only starts with a dot has no extension, so ".zkp" is refused as well.
TEST(Commands, TheChooserFilterMatchesTheExtensionIgnoringCase) {
    struct Case {
        const char* name;
        bool zkp;
    };
    const Case cases[] = {{"A.ZKP", true}, {"a.zkp", true}, {"a.Zkp", true}, {".zkp", false}, {".hidden", false},
                          {"a.b.txt", false}, {"a.zkp.txt", false}, {"zkp", false}, {"a.zkpx", false}};
    for (const Case& c : cases) EXPECT_EQ(chooserFilterAccepts("ZKP", c.name), c.zkp) << c.name;
}

TEST(Commands, WithoutALauncherTheWebPageIsNotOpenedAndTheUserIsTold) {
    // Keeps the settings of the user running the tests out of the result.
    ConfigHome home;
    CommandFixture f;
    f.withLauncher = false;
    RuntimeOptions o;
    o.webPage = "https://example.org/";
    ASSERT_TRUE(f.start(o));
    f.command(kCommandWebPage);
    EXPECT_TRUE(f.launcher.launched.empty());
    bool told = false;
    // A find() result of 0 means that the notice begins with this text; what follows it is left
    // open.
    for (const std::string& l : f.notices.lines) told |= l.find("the web browser could not be started for https://example.org/") == 0;
    EXPECT_TRUE(told);
}

TEST(Commands, TheWebPageComesFromTheOptionOrTheSettingsFile) {
    ConfigHome home;
    {
        CommandFixture f;
        RuntimeOptions o;
        o.webPage = "https://example.org/quorvane; rm -rf ~";
        ASSERT_TRUE(f.start(o));
        f.command(kCommandWebPage);
        ASSERT_EQ(f.launcher.launched.size(), 1u);
        // One argument, whatever it holds: no shell sees it.
        EXPECT_EQ(f.launcher.launched[0], (std::vector<std::string>{"xdg-open", "https://example.org/quorvane; rm -rf ~"}));
    }
    {
        // With neither an option nor a settings file there is no page to open, so a message is
        // shown and nothing is launched.
        CommandFixture f;
        ASSERT_TRUE(f.start());
        f.command(kCommandWebPage);
        EXPECT_TRUE(f.launcher.launched.empty());
        ASSERT_EQ(f.messages.shown.size(), 1u);
        EXPECT_NE(f.messages.shown[0].find("アドレスが設定されていません"), std::string::npos);
    }
    // Written before the next engine starts. It stays in place for the loop further down too.
    test::writeFile(home.dir / "quorvane" / "settings", "# the maker's page\nweb-page = http://example.com/dl\n");
    {
        CommandFixture f;
        ASSERT_TRUE(f.start());
        f.command(kCommandWebPage);
        ASSERT_EQ(f.launcher.launched.size(), 1u);
        EXPECT_EQ(f.launcher.launched[0][1], "http://example.com/dl");
    }
    // None of these is accepted as a web page: an option-like word, a file address, a plain path
    // and an address with a line break. The settings file still names a usable page here, so the
    // empty launch list also shows that a refused option does not fall back to it.
    for (const char* refused : {"--help", "file:///etc/passwd", "/usr/bin/xterm", "http://a\nb"}) {
        CommandFixture f;
        RuntimeOptions o;
        o.webPage = refused;
        ASSERT_TRUE(f.start(o));
        f.command(kCommandWebPage);
        EXPECT_TRUE(f.launcher.launched.empty()) << refused;
        EXPECT_EQ(f.messages.shown.size(), 1u) << refused;
    }
    EXPECT_EQ(parseArguments({"--web-page", "https://x.org"}).options.webPage, "https://x.org");
    EXPECT_FALSE(parseArguments({"--web-page"}).error.empty());
}

// The line starting with # does not count, so z comes from the last real line. A missing key and a
// key without an equals sign both give an empty string, and a caller cannot tell them apart.
TEST(Commands, SettingsTextLastLineWins) {
    EXPECT_EQ(settingValue("a = 1\n  web-page=  x  \n#web-page = y\nweb-page = z\n", "web-page"), "z");
    EXPECT_EQ(settingValue("a = 1\n", "web-page"), "");
    EXPECT_EQ(settingValue("web-page\n", "web-page"), "");
}

// With 5 as the second argument the height is three quarters of the width plus 48: 600 + 48 = 648
// for 800, and 486 + 48 = 534 for 648. With 4 or 3 it is 8 less.
TEST(WindowSizing, TheWindowKeepsFourByThree) {
    EXPECT_EQ(fourByThreeWindowHeight(800, 5), 648);
    EXPECT_EQ(fourByThreeWindowHeight(800, 4), 640);
    EXPECT_EQ(fourByThreeWindowHeight(800, 3), 640);
    EXPECT_EQ(fourByThreeWindowHeight(648, 5), 534);

    FrameworkFixture f;
    ASSERT_TRUE(f.start());
    // Starts from a wrong shape, 800 by 300. The width is kept and the height recomputed to 648,
    // as in the first line of the test.
    f.window.outerWidth = 800;
    f.window.outerHeight = 300;
    f.window.clientWidth = 792;
    f.window.clientHeight = 594;
    // The event carries no size, so the engine has to ask the window for it.
    f.engine->dispatchMessage(WindowEvent{WindowEvent::Kind::Size});
    EXPECT_EQ(f.window.outerWidth, 800);
    EXPECT_EQ(f.window.outerHeight, 648);
    EXPECT_EQ(f.window.outerX, 10);
    EXPECT_EQ(f.window.outerY, 20);
    // The back buffer, the screen size and the projection follow the client area.
    EXPECT_EQ(f.engine->state().screenWidth, 792);
    EXPECT_EQ(f.engine->state().screenHeight, 594);
    EXPECT_EQ(f.device.BackBufferWidth(), 792u);
}

TEST(MainLoop, AnOpenMenuHoldsTheSteps) {
    FrameworkFixture f;
    ASSERT_TRUE(f.start());
    f.engine->startUp("");
    f.passes(10);
    // Taken before the menu opens, so the checks below can demand equality: neither a step nor a
    // frame may be added while it is open.
    const long steps = f.engine->stepsRun();
    const long frames = f.engine->framesRendered();
    EXPECT_GT(steps, 0);
    f.engine->dispatchMessage(WindowEvent{WindowEvent::Kind::EnterMenuLoop});
    EXPECT_TRUE(isPaused(*f.engine));
    f.passes(10);
    EXPECT_EQ(f.engine->stepsRun(), steps);
    EXPECT_EQ(f.engine->framesRendered(), frames);
    // Each pass under the open menu is still counted, but as a paused one.
    EXPECT_EQ(f.engine->pausedPasses(), 10);
    f.engine->dispatchMessage(WindowEvent{WindowEvent::Kind::ExitMenuLoop});
    f.engine->dispatchMessage(WindowEvent{WindowEvent::Kind::Activate});  // the menu's time is not caught up
    f.passes(1);
    EXPECT_EQ(f.engine->stepsRun(), steps);  // 16 ms earn less than one step after the reset
    // Five more passes earn enough time for a step, which shows that the loop really resumed.
    f.passes(5);
    EXPECT_GT(f.engine->stepsRun(), steps);
}

TEST(MainLoop, KeysAndButtonsReachTheKeyTableAndMouse) {
    FrameworkFixture f;
    ASSERT_TRUE(f.start());
    f.engine->dispatchMessage(WindowEvent{WindowEvent::Kind::KeyDown, 'Z'});
    EXPECT_EQ(f.engine->state().keyDown['Z'], 1);
    f.engine->dispatchMessage(WindowEvent{WindowEvent::Kind::KeyUp, 'Z'});
    EXPECT_EQ(f.engine->state().keyDown['Z'], 0);
    // Button 2 is the right one.
    f.engine->dispatchMessage(WindowEvent{WindowEvent::Kind::MouseDown, 2});
    EXPECT_EQ(f.engine->state().mouse.right, 1);
    f.engine->dispatchMessage(WindowEvent{WindowEvent::Kind::MouseUp, 2});
    EXPECT_EQ(f.engine->state().mouse.right, 0);
    // Nothing is asserted afterwards; the case is that a key code beyond the table comes back
    // without being used as an index.
    f.engine->dispatchMessage(WindowEvent{WindowEvent::Kind::KeyDown, 999});  // out of the table: ignored
}

}  // namespace
}  // namespace qv

namespace qv {
namespace {

// The file name holds a semicolon and spaces. Passed as one argument it names a single file; split
// by a shell it would become two commands and that file would not appear.
TEST(Launcher, ArgumentsReachTheProgramUnchangedAndNoShellRunsThem) {
    const fs::path dir = test::makeTempFolder("launcher");
    const fs::path odd = dir / "a; touch injected";
    ASSERT_TRUE(launchDetached({"touch", odd.string()}));
    // The program runs detached and cannot be waited for, so the file is polled for, 200 times 10
    // ms or about two seconds at most.
    for (int i = 0; i < 200 && !fs::exists(odd); ++i) ::usleep(10000);
    EXPECT_TRUE(fs::exists(odd));
    EXPECT_FALSE(fs::exists(dir / "injected"));
    // A program that cannot be found is reported to the caller as false, and so is an empty
    // argument list.
    EXPECT_FALSE(launchDetached({"quorvane-no-such-program"}));
    EXPECT_FALSE(launchDetached({}));
}

}  // namespace
}  // namespace qv

namespace qv {
namespace {

// The options have three states: -1 when not given, 0 for off and 1 for on. The -1 is what lets
// the settings file decide later.
TEST(EffectSetting, TheOptionsSwitchThePathAndItsBloom) {
    EXPECT_EQ(parseArguments({}).options.effects, -1);
    EXPECT_EQ(parseArguments({}).options.bloom, -1);
    const ParsedArguments p = parseArguments({"--effects", "--no-bloom"});
    EXPECT_TRUE(p.error.empty()) << p.error;
    EXPECT_EQ(p.options.effects, 1);
    EXPECT_EQ(p.options.bloom, 0);
    EXPECT_NE(usageText().find("--effects"), std::string::npos);
}

// The System folder's files are named under the data folder after start-up has changed into it.
TEST(EffectSetting, ARelativeDataFolderIsTakenFromWhereTheProgramStarted) {
    // Puts the working folder back at the end, since the change below affects the whole process.
    test::WorkingFolderGuard guard;
    const fs::path dir = test::makeTempFolder("data-relative");
    fs::create_directories(dir / "content");
    // parseArguments resolves relative paths against the folder that is current when it is called,
    // so this must come first. The result is also tidied: "./content/../content" becomes the same
    // path as "content".
    fs::current_path(dir);
    EXPECT_EQ(parseArguments({"--data", "content"}).options.dataDir, (dir / "content").string());
    EXPECT_EQ(parseArguments({"--data", "./content/../content"}).options.dataDir, (dir / "content").string());
    EXPECT_EQ(parseArguments({"--data", "/srv/x"}).options.dataDir, "/srv/x");
}

// Case is ignored but the whole word must match, so "onn" is neither. The empty optional keeps a
// bad value apart from a plain off, and a caller can then report it.
TEST(EffectSetting, SwitchValuesAreOnOffOrNeither) {
    for (const char* on : {"on", "ON", "1", "true", "Yes"}) EXPECT_EQ(switchValue(on), std::optional<bool>(true)) << on;
    for (const char* off : {"off", "0", "False", "no"}) EXPECT_EQ(switchValue(off), std::optional<bool>(false)) << off;
    for (const char* neither : {"", "2", "onn", "of f", "-1"}) EXPECT_FALSE(switchValue(neither).has_value()) << neither;
}

// Initialisation fixes the render settings: the option when given, else the settings file, else off
// (bloom on with the path).
TEST(EffectSetting, InitialisationTakesTheOptionElseTheSettingsFile) {
    struct Case {
        int effects, bloom;
        // Null means that no settings file is written.
        const char* file;
        // noticed is true only for the row whose file value is neither on nor off.
        bool useEffects, useBloom, noticed;
    };
    const Case cases[] = {
        {-1, -1, nullptr, false, false, false},
        {1, -1, nullptr, true, true, false},
        {1, 0, nullptr, true, false, false},
        {-1, -1, "effects = on\n", true, true, false},
        {-1, -1, "effects = on\nbloom = off\n", true, false, false},
        {0, -1, "effects = on\n", false, false, false},          // the option wins
        {-1, -1, "effects = maybe\n", false, false, true},       // neither: said, and off
        {-1, 1, "bloom = on\n", false, false, false},            // bloom alone is nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file ? c.file : "(no file)") + " " + std::to_string(c.effects));
        // A new folder for each row, so that one row's settings file cannot reach the next.
        ConfigHome home;
        // Has to be in place before start(), because initialisation fixes both settings.
        if (c.file) test::writeFile(home.dir / "quorvane" / "settings", c.file);
        FrameworkFixture f;
        RuntimeOptions options;
        options.effects = c.effects;
        options.bloom = c.bloom;
        ASSERT_TRUE(f.start(options));
        EXPECT_EQ(f.engine->state().useEffects, c.useEffects);
        EXPECT_EQ(f.engine->state().useBloom, c.useBloom);
        bool noticed = false;
        // The notice must quote the setting as it was written.
        for (const std::string& line : f.notices.lines) noticed |= line.find("effects = maybe") != std::string::npos;
        EXPECT_EQ(noticed, c.noticed);
    }
}

}  // namespace
}  // namespace qv
