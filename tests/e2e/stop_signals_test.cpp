// Ctrl+C and SIGTERM end a run cleanly: the runtime's capture and input recording, and the tool's
// export, are finished with what was made so far and put in place under their names, nothing is
// left under a temporary name, and the status tells which signal it was (130, 143).
#include <gtest/gtest.h>
#include <signal.h>

#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <csignal>
#include <filesystem>
#include <string>
#include <thread>

#include "base/fs/path_resolver.h"
#include "tests/support/child_run.h"
#include "tests/support/temp_folder.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

const std::string kRuntime = std::string(QV_BIN_DIR) + "/quorvane";
const std::string kTool = std::string(QV_BIN_DIR) + "/quorvane-tool";

// Waits (generously: the machine may be loaded) until a temporary of `target` is in its folder.
bool temporaryAppears(const fs::path& target) {
    const std::string prefix = "." + target.filename().string() + ".";
    for (int i = 0; i < 3000; ++i) {
        for (const auto& e : fs::directory_iterator(target.parent_path()))
            if (e.path().filename().string().rfind(prefix, 0) == 0 && fs::file_size(e.path()) > 44) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

std::size_t temporariesIn(const fs::path& dir) {
    std::size_t n = 0;
    for (const auto& e : fs::directory_iterator(dir)) n += e.path().filename().string()[0] == '.';
    return n;
}

std::uint32_t le32(const std::string& b, std::size_t at) {
    return static_cast<std::uint8_t>(b[at]) | static_cast<std::uint8_t>(b[at + 1]) << 8 |
           static_cast<std::uint8_t>(b[at + 2]) << 16 | static_cast<std::uint32_t>(static_cast<std::uint8_t>(b[at + 3])) << 24;
}

TEST(StopSignals, TheRuntimeFinishesItsCaptureAndRecordingAndSaysWhichSignal) {
    for (const auto& [signal, status] : {std::pair{SIGTERM, 143}, std::pair{SIGINT, 130}}) {
        const fs::path dir = test::makeTempFolder("stop-runtime-" + std::to_string(signal));
        fs::create_directories(dir / "Data");
        // No frame limit: only the signal ends this run.
        test::Child run({kRuntime, "--headless", "--data", (dir / "Data").string(), "--fixed-step", "16.667",
                         "--audio-out", (dir / "capture.wav").string(), "--record-input", (dir / "input.txt").string()},
                        dir / "stderr.txt");
        ASSERT_TRUE(temporaryAppears(dir / "capture.wav")) << "the capture never started";
        run.signal(signal);
        const test::ChildRun ended = run.finish(120);
        ASSERT_FALSE(ended.hung);
        EXPECT_EQ(ended.status, status) << ended.err;
        std::string wav;
        ASSERT_TRUE(readContentFile((dir / "capture.wav").string(), wav)) << ended.err;
        ASSERT_GT(wav.size(), 44u);
        // The header was completed: its sizes are those of the sound written.
        EXPECT_EQ(le32(wav, 4), wav.size() - 8);
        EXPECT_EQ(le32(wav, 40), wav.size() - 44);
        EXPECT_TRUE(fs::is_regular_file(dir / "input.txt"));
        EXPECT_EQ(temporariesIn(dir), 0u);
    }
}

TEST(StopSignals, AnExportEndedBySigtermKeepsTheFramesSoFar) {
    const fs::path dir = test::makeTempFolder("stop-export");
    fs::create_directories(dir / "Data");
    test::Child run({kTool, "export", "--data", (dir / "Data").string(), "--size", "64x48", "--out",
                     (dir / "sound.mkv").string()},
                    dir / "stderr.txt");
    ASSERT_TRUE(temporaryAppears(dir / "sound.mkv")) << "the export never started";
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    run.signal(SIGTERM);
    const test::ChildRun ended = run.finish(120);
    ASSERT_FALSE(ended.hung);
    EXPECT_EQ(ended.status, 143) << ended.err;
    EXPECT_NE(ended.err.find("interrupted (SIGTERM)"), std::string::npos) << ended.err;
    EXPECT_TRUE(fs::is_regular_file(dir / "sound.mkv")) << ended.err;
    EXPECT_EQ(temporariesIn(dir), 0u);
}

TEST(StopSignals, AWritePastTheFileSizeLimitFailsAsAWriteAndKeepsTheOldFile) {
    const fs::path dir = test::makeTempFolder("stop-file-size");
    const std::string movie = std::string(QV_BIN_DIR) + "/Data/Movie.ZKV";
    const fs::path json = dir / "movie.json", target = dir / "movie.zkv";
    ASSERT_EQ(std::system(("'" + kTool + "' inspect '" + movie + "' --raw > '" + json.string() + "'").c_str()), 0);
    test::writeFile(target, "the old file");
    // No trap: the program itself must not die of SIGXFSZ (the movie is larger than one 1 KiB block).
    const std::string command = "ulimit -f 1; exec '" + kTool + "' pack '" + json.string() + "' -o '" + target.string() +
                                "' 2>'" + (dir / "stderr.txt").string() + "'";
    const int raw = std::system(("sh -c \"" + command + "\"").c_str());
    ASSERT_TRUE(WIFEXITED(raw)) << "ended by a signal";
    EXPECT_EQ(WEXITSTATUS(raw), 1);
    std::string err, kept;
    ASSERT_TRUE(readContentFile((dir / "stderr.txt").string(), err));
    EXPECT_NE(err.find("File too large"), std::string::npos) << err;
    ASSERT_TRUE(readContentFile(target.string(), kept));
    EXPECT_EQ(kept, "the old file");
    EXPECT_EQ(temporariesIn(dir), 0u);
}

}  // namespace
}  // namespace qv
