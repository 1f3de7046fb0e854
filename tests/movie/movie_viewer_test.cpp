// Opening a movie for the viewer: the start file, --movie and --start-frame, and the window keys that
// pause, step and seek.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "core/command_line.h"
#include "tests/support/temp_folder.h"
#include "tests/movie/movie_fixture.h"

namespace qv::test {
namespace {

namespace fs = std::filesystem;

TEST(MovieOptions, MovieAndStartFrameAreParsed) {
    ParsedArguments p = parseArguments({"--movie", "some/film.zkv", "--start-frame", "120"});
    ASSERT_TRUE(p.error.empty()) << p.error;
    EXPECT_EQ(p.options.startFrame, 120);
    // A name that is not where the program was started stays relative: it is looked up in the data folder.
    EXPECT_EQ(p.options.movie, "some/film.zkv");
    const fs::path here = makeTempFolder("movie-option");
    writeFile(here / "film.zkv", "ZKV");
    const WorkingFolderGuard guard;
    ASSERT_EQ(::chdir(here.c_str()), 0);
    EXPECT_EQ(parseArguments({"--movie", "film.zkv"}).options.movie, (fs::current_path() / "film.zkv").string());
    EXPECT_TRUE(p.commandLine.empty());  // the positional argument keeps its own rule
    for (const char* bad : {"-1", "1.5", "x", "18001"})
        EXPECT_FALSE(parseArguments({"--start-frame", bad}).error.empty()) << bad;
    EXPECT_FALSE(parseArguments({"--movie"}).error.empty());
}

struct MovieViewer : MovieFixture {
    std::unique_ptr<Engine> viewer;
    void open(RuntimeOptions options) {
        Platform p = engine->platform();
        p.window = &headless;
        options.dataDir = folder.string();
        viewer = std::make_unique<Engine>(p, options);
        ASSERT_TRUE(viewer->initialise("/nowhere/quorvane").ok());
        viewer->startUp(std::string());
    }
    void send(int code, bool down) {
        headless.push(WindowEvent{down ? WindowEvent::Kind::KeyDown : WindowEvent::Kind::KeyUp, code});
        viewer->runPass();
    }
    void press(std::initializer_list<int> held, int code) {
        for (int h : held) send(h, true);
        send(code, true);
        send(code, false);
        for (int h : held) send(h, false);
    }
    const MovieHeader& shown() { return viewer->state().movie; }
};

TEST_F(MovieViewer, TheMovieOptionOpensAMovieFromItsFolder) {
    std::filesystem::create_directories(folder / "films");
    writeFile(folder / "films" / "pic.zki", std::string());  // an unreadable picture is reported by its loader
    ZkvFile f = movieOf(2006060, 50, {item(0, {key(0)}, "pic.zki")});
    writeFile(folder / "films" / "film.zkv", tools::writeZkv(f));
    write("Movie.ZKV", movieOf(2006060, 10, {item(6, {key(0)})}));  // not taken: the option wins
    RuntimeOptions options;
    options.movie = (folder / "films" / "film.zkv").string();
    open(options);
    EXPECT_EQ(shown().movieName, "film.zkv");
    EXPECT_EQ(shown().movieFolder, (folder / "films").string());
    EXPECT_EQ(viewer->state().runMode, RunMovie);
    EXPECT_TRUE(viewer->state().movieRepeat);
    EXPECT_EQ(viewer->state().movieState, MoviePlaying);
}

TEST_F(MovieViewer, StartFrameShowsThatFrameFirst) {
    write("Movie.ZKV", movieOf(2006060, 300, {item(5, {keyAt(0, 0, 0, 0), keyAt(200, 200, 0, 0)})}));
    RuntimeOptions options;
    options.startFrame = 150;
    open(options);
    viewer->runPass();
    // The first pass shows the start frame itself, not the one after it.
    EXPECT_EQ(shown().currentFrame, 150);
    EXPECT_EQ(viewer->state().renderFade, 1.0f);
}

TEST_F(MovieViewer, CtrlKeysPauseStepAndSeek) {
    write("Movie.ZKV", movieOf(2006060, 500, {item(6, {key(0)})}));
    open({});
    for (int i = 0; i < 100; ++i) viewer->runPass();
    // Read before Ctrl+Space and expected unchanged after it, so the passes that deliver the key
    // events must not move the movie.
    const int at = shown().currentFrame;
    press({0x11}, 0x20);  // Ctrl+Space
    EXPECT_TRUE(shown().paused);
    for (int i = 0; i < 10; ++i) viewer->runPass();
    EXPECT_EQ(shown().currentFrame, at);
    press({0x11}, 0x27);  // Ctrl+Right: one frame on
    viewer->runPass();
    EXPECT_EQ(shown().currentFrame, at + 1);
    press({0x11}, 0x25);  // Ctrl+Left: one second back
    viewer->runPass();
    // One second is 60 frames: with at = 100 the step gives 101 and this seek 41. The hundred
    // passes above leave enough frames for the jump not to reach the start.
    EXPECT_EQ(shown().currentFrame, at + 1 - 60);
    press({0x11, 0x10}, 0x25);  // Ctrl+Shift+Left: the start
    viewer->runPass();
    EXPECT_EQ(shown().currentFrame, 0);
    press({0x11}, 0x20);
    EXPECT_FALSE(shown().paused);
    // Without Ctrl the keys are only keys; they reach the key table either way.
    send(0x20, true);
    EXPECT_EQ(viewer->state().keyDown[0x20], 1);
    send(0x20, false);
    EXPECT_FALSE(shown().paused);
}

}  // namespace
}  // namespace qv::test
