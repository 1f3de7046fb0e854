// What a path opens is told by its first bytes before its extension, on the command line and in a drop.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "core/open_target.h"
#include "tests/support/temp_folder.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

TEST(OpenTarget, FirstBytesDecideBeforeTheExtension) {
    const fs::path dir = test::makeTempFolder("open-target");
    const auto file = [&](const std::string& name, const std::string& bytes) {
        test::writeFile(dir / name, bytes);
        return dir / name;
    };
    fs::create_directories(dir / "data");
    test::writeFile(dir / "data" / "program.zks", "ZKS");
    test::writeFile(dir / "data" / "PROGRAM.ZKS", "ZKS");  // start files are found in any letter case
    fs::create_directories(dir / "empty");
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    const struct {
        fs::path path;
        OpenKind commandLine, dropped;
        const char* why;  // part of the refusal of the command line, or of the drop
    } cases[] = {
        {file("movie.bin", std::string("ZKV\x6c\x9c\x1e\x00", 7)), OpenKind::Movie, OpenKind::Movie, ""},
        {file("model.zkv", std::string("ZKP\x70\x9c\x1e\x00", 7)), OpenKind::Model, OpenKind::Refused, "a ZKP model"},
        {file("anim", "ZKA...."), OpenKind::Animation, OpenKind::Refused, "a ZKA 2D animation"},
        {file("prog.zkp", "ZKS...."), OpenKind::Script, OpenKind::Refused, "a ZKS script program"},
        {file("song.zkv", std::string("MThd\0\0\0\6", 8)), OpenKind::Refused, OpenKind::Media, "a MIDI file"},
        {file("song.rmi", std::string("RIFF\x10\0\0\0RMIDdata", 16)), OpenKind::Refused, OpenKind::Media, "a MIDI file"},
        {file("clip.dat", std::string("RIFF\x10\0\0\0AVI LIST", 16)), OpenKind::Refused, OpenKind::Media, "a video"},
        {file("clip.mpg", std::string("\0\0\x01\xBA\x44", 5)), OpenKind::Refused, OpenKind::Media, "a video"},
        {file("sound.mid", std::string("RIFF\x10\0\0\0WAVEfmt ", 16)), OpenKind::Refused, OpenKind::Refused, "a WAV sound"},
        {file("shape.zkp", "Metasequoia Document\r\n"), OpenKind::Refused, OpenKind::Refused, "takes ZKP models only"},
        {file("picture.zkv", "\x89PNG\r\n\x1a\n"), OpenKind::Refused, OpenKind::Refused, "a PNG image"},
        // Bytes that say nothing: the extension decides.
        {file("cut.zkv", "Z"), OpenKind::Movie, OpenKind::Movie, ""},
        {file("notes.txt", "hello"), OpenKind::Refused, OpenKind::Refused, "a .txt file"},
        {dir / "data", OpenKind::DataFolder, OpenKind::DataFolder, ""},
        {dir / "empty", OpenKind::DataFolder, OpenKind::Refused, "a folder without Movie.ZKV"},
        {dir / "fifo", OpenKind::Refused, OpenKind::Refused, "a FIFO"},
        {dir / "missing.zkv", OpenKind::Missing, OpenKind::Missing, ""},
    };
    for (const auto& c : cases) {
        const OpenTarget line = openTargetOf(c.path.string(), false);
        const OpenTarget drop = openTargetOf(c.path.string(), true);
        EXPECT_EQ(line.kind, c.commandLine) << c.path << ": " << line.why;
        EXPECT_EQ(drop.kind, c.dropped) << c.path << ": " << drop.why;
        const std::string& why = line.kind == OpenKind::Refused ? line.why : drop.why;
        if (*c.why) {
            EXPECT_NE(why.find(c.why), std::string::npos) << c.path << ": " << why;
        }
        // A refusal says what the runtime opens (a model of another format, how to make a ZKP of it).
        if (line.kind == OpenKind::Refused) {
            EXPECT_TRUE(line.why.find("quorvane opens") != std::string::npos ||
                        line.why.find("quorvane-tool convert") != std::string::npos) << line.why;
        }
    }
}

}  // namespace
}  // namespace qv
