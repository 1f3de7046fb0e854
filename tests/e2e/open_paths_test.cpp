// What the runtime opens from its command line, and the exit status it ends with: `quorvane PATH` by the
// first bytes of PATH, a --movie looked up in the data folder, 1 for anything that could not be opened.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "base/fs/path_resolver.h"
#include "tests/support/command_run.h"
#include "tests/support/temp_folder.h"
#include "tools/writers/zkv_writer.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

using Outcome = test::CommandRun;

// The runtime headless for a few frames in `cwd`; arguments are passed as given (already quoted).
Outcome runtime(const fs::path& cwd, const std::string& arguments) { return test::runHeadlessRuntime(cwd, arguments); }

std::string quoted(const fs::path& p) { return "'" + p.string() + "'"; }

TEST(OpenPaths, APathOpensWhatItsFirstBytesSayOrIsRefusedSayingWhatItIs) {
    const fs::path dir = test::makeTempFolder("open-paths");
    const fs::path bin = QV_BIN_DIR;
    const fs::path data = bin / "Data";
    const fs::path named = dir / "named";
    fs::create_directories(named);
    // The demo's second scene under a name that says nothing, and a picture that calls itself a movie.
    fs::copy_file(data / "Demo" / "Scene2.ZKV", dir / "scene.bin");
    fs::copy_file(data / "Demo" / "figure.zkp", dir / "figure.bin");
    test::writeFile(dir / "picture.zkv", "\x89PNG\r\n\x1a\nrest");
    test::writeFile(dir / "song.zks", std::string("MThd\0\0\0\6", 8));
    const struct {
        std::string arguments;
        int status;
        const char* said;  // in stderr; empty: no refusal
    } cases[] = {
        {quoted(data / "Demo" / "Scene2.ZKV"), 0, ""},
        {quoted(dir / "scene.bin") + " --data " + quoted(data), 0, ""},
        {quoted(dir / "figure.bin"), 0, ""},
        {quoted(bin / "ScriptDemo"), 0, ""},
        {quoted(bin / "StartData" / "Start.ZKA"), 0, ""},
        {quoted(data / "Demo" / "character.zka") + " --data " + quoted(data), 0, ""},
        {quoted(dir / "picture.zkv"), 1, "picture.zkv: it is a PNG image; quorvane opens ZKP models, ZKV movies"},
        {quoted(dir / "song.zks"), 1, "song.zks: it is a MIDI file;"},
        {quoted(data / "Demo" / "chime.wav"), 1, "chime.wav: it is a RIFF file (a WAV sound);"},
        {"nothing.zkv --data " + quoted(data), 1, "nothing.zkv: nothing has this name here or in the data folder"},
        // Names not found where the program started are looked up in the data folder.
        {"--data " + quoted(data) + " Demo/Scene2.ZKV", 0, ""},
        {"--data " + quoted(data) + " --movie Demo/Scene2.ZKV", 0, ""},
        {"--data " + quoted(data) + " --movie Demo/nothing.ZKV", 1, "nothing.ZKV を開くことができませんでした。"},
    };
    for (const auto& c : cases) {
        const Outcome o = runtime(named, c.arguments);
        EXPECT_EQ(o.status, c.status) << c.arguments << "\n" << o.err;
        if (*c.said) {
            EXPECT_NE(o.err.find(c.said), std::string::npos) << c.arguments << "\n" << o.err;
        } else {
            EXPECT_EQ(o.err.find("を開くことができませんでした"), std::string::npos) << c.arguments << "\n" << o.err;
        }
    }
}

TEST(OpenPaths, AStartMovieThatCouldNotBeReadExitsOneAfterItsBox) {
    const fs::path dir = test::makeTempFolder("open-damaged");
    ZkvFile movie;
    movie.version = 2006060;
    movie.frameCount = 30;
    const std::string whole = tools::writeZkv(movie);
    const struct {
        const char* name;
        std::string bytes;
    } damaged[] = {
        {"cut", whole.substr(0, whole.size() / 2)},
        {"magic", "ZKP" + whole.substr(3)},
        {"version", whole.substr(0, 3) + std::string("\x10\x94\x1e\x00", 4) + whole.substr(7)},  // 2004000
        {"empty", ""},
    };
    for (const auto& d : damaged) {
        const fs::path data = dir / d.name;
        fs::create_directories(data);
        test::writeFile(data / "Movie.ZKV", d.bytes);
        const Outcome start = runtime(dir, "--data " + quoted(data));
        EXPECT_EQ(start.status, 1) << d.name << "\n" << start.err;
        EXPECT_NE(start.err.find("Movie.ZKV"), std::string::npos) << d.name << "\n" << start.err;
        const Outcome option = runtime(dir, "--movie " + quoted(data / "Movie.ZKV"));
        EXPECT_EQ(option.status, 1) << d.name << "\n" << option.err;
    }
}

TEST(OpenPaths, NamesReachTheTerminalWithTheirControlBytesWrittenOut) {
    const fs::path dir = test::makeTempFolder("open-escapes");
    const std::string name = "evil\x1b]0;owned\x07\x1b[2J.zkv";
    const Outcome o = runtime(dir, "--movie '" + name + "'");
    EXPECT_EQ(o.status, 1) << o.err;
    EXPECT_EQ(o.err.find('\x1b'), std::string::npos) << o.err;
    EXPECT_EQ(o.err.find('\x07'), std::string::npos) << o.err;
    EXPECT_NE(o.err.find("evil\\x1B]0;owned\\x07\\x1B[2J.zkv"), std::string::npos) << o.err;
}

}  // namespace
}  // namespace qv
