// Output names are fixed when the arguments are read: made absolute from where the program started
// (start-up changes into the data folder), never empty, never an input of the same run or another
// output, and no option is given twice.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/command_line.h"
#include "tests/support/temp_folder.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

TEST(OutputOptions, EveryOutputIsMadeAbsoluteFromTheStartFolder) {
    test::WorkingFolderGuard guard;
    const fs::path dir = test::makeTempFolder("output-options-absolute");
    // Relative names are joined to the folder in force while the arguments are parsed, so this
    // must come before parseArguments.
    fs::current_path(dir);
    const ParsedArguments p =
        parseArguments({"--screenshot", "shot.png", "--audio-out", "sub/../rel.wav", "--record-input", "Movie.ZKV"});
    ASSERT_TRUE(p.error.empty()) << p.error;
    EXPECT_EQ(p.options.screenshot, (dir / "shot.png").string());
    // The sub folder is never created: the step down and up again is folded away in the name
    // itself, without asking the disk.
    EXPECT_EQ(p.options.audioOut, (dir / "rel.wav").string());
    // The word after --record-input is its value, even when it looks like a movie to open.
    EXPECT_EQ(p.options.recordInput, (dir / "Movie.ZKV").string());
}

// Each case must be refused with a message that holds the given text. The files are made first
// because some clashes can be seen only on disk.
TEST(OutputOptions, AmbiguousOrSelfDestructiveArgumentsAreRefused) {
    test::WorkingFolderGuard guard;
    const fs::path dir = test::makeTempFolder("output-options-refused");
    test::writeFile(dir / "session.txt", "");
    test::writeFile(dir / "m.zkp", "");
    // Gives one file two names. Comparing the names as text would let link.txt through, and
    // recording would then overwrite the session being replayed.
    fs::create_symlink(dir / "session.txt", dir / "link.txt");
    fs::current_path(dir);
    struct Case {
        std::vector<std::string> args;
        const char* says;
    };
    // The clashes are met in several ways: the same word, another spelling (./m.zkp for m.zkp) and
    // a link. Neither x.zkv nor out exists in the folder, so those two must be recognised by name
    // alone.
    const Case cases[] = {
        {{"--screenshot", ""}, "--screenshot needs a file name, not ''"},
        {{"--audio-out", ""}, "--audio-out needs a file name, not ''"},
        {{"--record-input", ""}, "--record-input needs a file name, not ''"},
        {{"--screenshot", "a.png", "--screenshot", "b.png"}, "option --screenshot is given twice"},
        {{"--headless", "--frames", "1", "--headless"}, "option --headless is given twice"},
        {{"--replay-input", "session.txt", "--record-input", "session.txt"}, "is the --replay-input of this run"},
        {{"--replay-input", "session.txt", "--record-input", "link.txt"}, "is the --replay-input of this run"},
        {{"m.zkp", "--audio-out", "./m.zkp"}, "is the model of this run"},
        {{"--movie", "x.zkv", "--screenshot", "x.zkv"}, "is the --movie of this run"},
        {{"--screenshot", "out", "--audio-out", "out"}, "is also the --screenshot of this run"},
    };
    for (const Case& c : cases) {
        const ParsedArguments p = parseArguments(c.args);
        EXPECT_NE(p.error.find(c.says), std::string::npos) << c.args.back() << ": '" << p.error << "'";
    }
}

}  // namespace
}  // namespace qv
