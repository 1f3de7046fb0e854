// An export that cannot be made says why and leaves nothing behind (no half-written file, no temporary,
// the old file untouched); one cut short by Ctrl+C leaves a complete, playable file of what it rendered.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "tests/tools/export_runs.h"
#include "tests/support/temp_folder.h"

// Runs the export tool as a child process in a fresh temporary folder and judges it from outside:
// by its exit status, by the text it prints to stderr and by what the folder holds afterwards.
// Most tests go through runExport or runShell, which return once the tool is done. The Ctrl+C test
// needs the process id while the tool is still running, so it spawns the tool itself and hands on
// this environment.
extern char** environ;

namespace qv {
namespace {

namespace fs = std::filesystem;

// Starts with the movie and ends without a space, so whatever is appended must begin with one.
const std::string kShortDemo = test::kDemoMovie + " --start-frame 170 --frames 12 --size 320x240";

// Each case rules out every encoder the container could fall back on for its pictures or its
// sound; with one left, the export could still go ahead, as the MPEG-4 test below shows.
TEST(ExportFailures, AContainerWithoutItsEncodersIsRefusedBeforeAnythingIsWritten) {
    const fs::path dir = test::makeTempFolder("export-no-encoder");
    const struct {
        const char* name;
        std::string avoided;
        const char* said;
    } cases[] = {
        {"old.webm", " --avoid-encoder libvpx-vp9 --avoid-encoder libvpx", "no encoder for VP9 or VP8 (libvpx-vp9, libvpx) pictures"},
        {"old.webm", " --avoid-encoder libopus --avoid-encoder libvorbis", "no encoder for Opus or Vorbis (libopus, libvorbis) sound"},
        {"old.mp4", " --avoid-encoder libx264 --avoid-encoder libopenh264 --avoid-encoder mpeg4",
         "no encoder for H.264 or MPEG-4 part 2 (libx264, libopenh264, mpeg4) pictures"},
        {"old.mkv", " --avoid-encoder flac", "no encoder for FLAC (flac) sound"},
        {"frames/", " --avoid-encoder pcm_s16le", "no encoder for 16-bit PCM (pcm_s16le) sound"},
    };
    for (const auto& c : cases) {
        // Written anew for each case, so damage done by one run cannot show up as a failure of the
        // next.
        test::writeFile(dir / "old.webm", "an older export");
        test::writeFile(dir / "old.mp4", "an older export");
        test::writeFile(dir / "old.mkv", "an older export");
        const test::ToolRun run = test::runExport(kShortDemo + c.avoided + " --out " + (dir / c.name).string(), dir);
        EXPECT_EQ(run.status, 1) << c.name << c.avoided;
        EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
        std::vector<std::string> left = test::entriesOf(dir);
        // Directory order is unspecified, so the names are sorted before they are compared. The
        // list has no "frames" entry: the picture folder must not have been created either.
        std::sort(left.begin(), left.end());
        EXPECT_EQ(left, (std::vector<std::string>{"old.mkv", "old.mp4", "old.webm"})) << c.name << c.avoided;
        std::string bytes;
        // Picks the cases whose output is one of the old files; "frames/" has no earlier content
        // to compare.
        if (c.name[0] == 'o') {
            EXPECT_TRUE(readContentFile((dir / c.name).string(), bytes) && bytes == "an older export");
        }
    }
}

TEST(ExportFailures, WithoutAnH264EncoderAnMp4TakesMpeg4) {
    const fs::path dir = test::makeTempFolder("export-mpeg4");
    const test::ToolRun run = test::runExport(
        kShortDemo + " --avoid-encoder libx264 --avoid-encoder libopenh264 --out " + (dir / "a.mp4").string(), dir);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find("MPEG-4 part 2 (mpeg4) pictures and AAC (aac) sound in mp4"), std::string::npos) << run.err;
    const DecodedMedia media = test::decoded(dir / "a.mp4");
    EXPECT_EQ(media.videoCodec, "mpeg4");
    EXPECT_EQ(media.soundCodec, "aac");
    EXPECT_EQ(media.pictures.size(), 12u);
}

// Paths the system or the tool cannot write to give status 1; an extension that export does not
// know gives status 2.
TEST(ExportFailures, AnOutputThatCannotBeWrittenIsRefusedBeforeAnythingPlays) {
    const fs::path dir = test::makeTempFolder("export-unwritable");
    test::writeFile(dir / "plain.txt", "a file");
    fs::create_directories(dir / "folder");
    const struct {
        std::string out;
        int status;
        const char* said;
    } cases[] = {
        {"missing/a.mp4", 1, "No such file or directory"},
        {"plain.txt/a.mkv", 1, "Not a directory"},
        {"plain.txt/frames/", 1, "Not a directory"},
        {"folder", 1, "is a folder: name it with a trailing slash"},
        {"a.avi", 2, ".avi is not an output export writes"},
    };
    for (const auto& c : cases) {
        // Joining paths keeps a trailing slash, so "plain.txt/frames/" still reaches the tool as a
        // picture folder, while "folder" arrives without the slash and is refused.
        const test::ToolRun run = test::runExport(kShortDemo + " --out " + (dir / c.out).string(), dir);
        EXPECT_EQ(run.status, c.status) << c.out;
        EXPECT_NE(run.err.find(c.said), std::string::npos) << c.out << ": " << run.err;
        std::vector<std::string> left = test::entriesOf(dir);
        std::sort(left.begin(), left.end());
        EXPECT_EQ(left, (std::vector<std::string>{"folder", "plain.txt"})) << c.out;
        EXPECT_TRUE(fs::is_empty(dir / "folder")) << c.out;
    }
}

TEST(ExportFailures, AStartFileThatIsNotThereIsSaidInsteadOfPlayingTheFreshMovie) {
    const fs::path dir = test::makeTempFolder("export-no-start");
    const test::ToolRun run = test::runExport((dir / "missing.zkv").string() + " --out " + (dir / "a.mp4").string(), dir);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("No such file or directory"), std::string::npos) << run.err;
    EXPECT_TRUE(fs::is_empty(dir));
}

TEST(ExportFailures, AWriteThatFailsHalfwayKeepsTheOldFileAndLeavesNothingElse) {
    const fs::path dir = test::makeTempFolder("export-file-limit");
    // A file size limit of 64 KiB, with the signal it raises ignored so the write itself fails.
    const std::string limited = "trap \"\" XFSZ; ulimit -f 64; exec " + test::kTool + " export " + test::kDemoMovie +
                                " --start-frame 100 --frames 90 --out ";
    // 90 frames are enough to pass the limit: at 60 a second, 16-bit stereo sound alone takes 90 x
    // 800 x 4 = 288,000 bytes. The limit is set in the spawned shell, so it does not bind the
    // files this test writes itself.
    for (const char* name : {"old.mkv", "old.mp4", "frames/"}) {
        test::writeFile(dir / "old.mkv", "an older export");
        test::writeFile(dir / "old.mp4", "an older export");
        const test::ToolRun run = test::runShell(limited + (dir / name).string(), dir);
        EXPECT_EQ(run.status, 1) << name;
        // The system's text for EFBIG. It can only be printed because the ignored signal stays
        // ignored across exec; by default XFSZ would end the tool before it could report or tidy
        // up.
        EXPECT_NE(run.err.find("File too large"), std::string::npos) << name << ": " << run.err;
        EXPECT_NE(run.err.find("nothing written"), std::string::npos) << name << ": " << run.err;
        std::vector<std::string> left = test::entriesOf(dir);
        std::sort(left.begin(), left.end());
        EXPECT_EQ(left, (std::vector<std::string>{"old.mkv", "old.mp4"})) << name;
        std::string bytes;
        EXPECT_TRUE(readContentFile((dir / "old.mkv").string(), bytes) && bytes == "an older export");
    }
}

// The temporary file an export writes beside `target`, or an empty path.
fs::path temporaryOf(const fs::path& target) {
    // The name must begin with a dot, the target's name and ".part-", so cut.mkv is matched by
    // ".cut.mkv.part-" and anything after it; rfind with position 0 tests only the start.
    for (const auto& e : fs::directory_iterator(target.parent_path()))
        if (e.path().filename().string().rfind("." + target.filename().string() + ".part-", 0) == 0) return e.path();
    return {};
}

TEST(ExportFailures, CtrlCFinishesAPlayableFileOfTheFramesSoFar) {
    const fs::path dir = test::makeTempFolder("export-interrupt");
    const fs::path out = dir / "cut.mkv", err = dir / "stderr.txt";
    const std::string movie = test::kDemoMovie;
    const std::vector<std::string> args = {test::kTool, "export", movie, "--frames", "100000", "--size", "320x240",
                                           "--out", out.string()};
    // The pointers lead into the strings of args, which must stay alive and unchanged until the
    // spawn; the list has to end with a null pointer.
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Sends the child's stderr to a file, which can be read in full after the child has ended.
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // A child inherits the signal mask of its parent, and a blocked SIGINT would not be delivered.
    // The empty mask rules that out, but takes effect only with the SETSIGMASK flag.
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);

    // Interrupted once it has written a good part of a second of video.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    std::error_code ec;
    while (std::chrono::steady_clock::now() < deadline) {
        const fs::path partial = temporaryOf(out);
        // On an error file_size returns the largest possible value, which would pass the size
        // check; testing ec afterwards keeps the loop waiting.
        if (!partial.empty() && fs::file_size(partial, ec) > 40000 && !ec) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Also sent when the deadline passes without enough data; the checks below then decide. At 60
    // frames a second the 100000 frames asked for are nearly 28 minutes of movie, so the export
    // should still be running.
    ASSERT_EQ(::kill(pid, SIGINT), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    std::string said;
    readContentFile(err.string(), said);
    // The tool must catch the signal and exit by itself; 130 is the shell's customary 128 plus
    // SIGINT's number 2.
    ASSERT_TRUE(WIFEXITED(status)) << said;
    EXPECT_EQ(WEXITSTATUS(status), 130) << said;
    EXPECT_NE(said.find("interrupted (Ctrl+C)"), std::string::npos) << said;
    EXPECT_TRUE(temporaryOf(out).empty());

    // The file holds every frame it says it wrote, with the sound for all of them.
    const std::size_t at = said.find(": wrote "), framesAt = said.find(" frames (", at);
    ASSERT_NE(framesAt, std::string::npos) << said;
    // Steps back from " frames (" to the space before the number. In ": wrote 57 frames (" that
    // leaves "57 frames (", and stoul stops after 57.
    const std::size_t frames = std::stoul(said.substr(said.rfind(' ', framesAt - 1) + 1));
    EXPECT_GT(frames, 0u);
    const DecodedMedia media = test::decoded(out);
    EXPECT_EQ(media.pictures.size(), frames);
    // 48000 / 60 = 800 samples a frame in two channels: 57 frames would need 91,200 values.
    EXPECT_EQ(media.sound.size(), frames * 800 * 2);
}

}  // namespace
}  // namespace qv
