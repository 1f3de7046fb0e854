// Both programs over damaged content: each file of the demo truncated, flipped, emptied, or replaced by
// a folder, a FIFO, a link to a device or a sparse giant, run under a memory bound. No run may abort,
// hang or fault; a file that cannot be read at all (not a plain file, larger than its format can hold)
// is refused with its name and a status that is not 0. docs/reliability.md states the bounds.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/fs/path_resolver.h"
#include "tests/support/child_run.h"
#include "tests/support/temp_folder.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

const std::string kRuntime = std::string(QV_BIN_DIR) + "/quorvane";
const std::string kTool = std::string(QV_BIN_DIR) + "/quorvane-tool";

#if defined(__SANITIZE_ADDRESS__)
// AddressSanitizer reserves terabytes of address space: the bound is checked on the peak resident
// memory instead of being set as a limit.
constexpr std::uint64_t kAddressSpace = 0;
constexpr long kPeakKb = 3l << 20;
#else
constexpr std::uint64_t kAddressSpace = 1536ull << 20;
constexpr long kPeakKb = 1536l << 10;
#endif
// The software renderer reserves address space for a thread per core; one is enough here.
const std::vector<std::string> kEnvironment = {"LP_NUM_THREADS=1"};

enum class Damage { Empty, Head, Half, Flipped, Folder, Fifo, Device, Sparse };
struct Variant {
    Damage damage;
    const char* name;
    bool unreadable;  // nothing of it can be read: refused by name
};
const Variant kVariants[] = {
    {Damage::Empty, "empty", false},   {Damage::Head, "head", false},     {Damage::Half, "half", false},
    {Damage::Flipped, "flipped", false}, {Damage::Folder, "folder", true}, {Damage::Fifo, "fifo", true},
    {Damage::Device, "device", true},  {Damage::Sparse, "sparse", true},
};

// Puts the damaged form of `original` at `path`.
void damage(const std::string& original, const fs::path& path, Damage d) {
    fs::remove_all(path);
    switch (d) {
        case Damage::Empty: test::writeFile(path, ""); break;
        case Damage::Head: test::writeFile(path, original.substr(0, 7)); break;
        case Damage::Half: test::writeFile(path, original.substr(0, original.size() / 2)); break;
        case Damage::Flipped: {
            std::string bytes = original;
            for (std::size_t i = 11; i < bytes.size(); i += 61) bytes[i] = static_cast<char>(bytes[i] ^ 0xA5);
            test::writeFile(path, bytes);
            break;
        }
        case Damage::Folder: fs::create_directories(path); break;
        case Damage::Fifo: ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); break;
        case Damage::Device: fs::create_symlink("/dev/zero", path); break;
        case Damage::Sparse: {
            const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT, 0600);
            ASSERT_GE(fd, 0);
            ASSERT_EQ(::ftruncate(fd, 3ll << 30), 0);
            ::close(fd);
            break;
        }
    }
}

// A run that ended by itself, within the time and memory bounds.
void expectSound(const test::ChildRun& run, const std::string& what) {
    EXPECT_FALSE(run.hung) << what;
    EXPECT_EQ(run.signal, 0) << what << "\n" << run.err;
    EXPECT_NE(run.status, 134) << what;
    EXPECT_LT(run.peakKb, kPeakKb) << what;
}

TEST(DamagedContent, TheRuntimeAndTheToolSurviveEveryDamagedFile) {
    const fs::path dir = test::makeTempFolder("damaged-content");
    const fs::path data = dir / "Data";
    fs::copy(std::string(QV_BIN_DIR) + "/Data", data, fs::copy_options::recursive);
    // Files of the demo movie, each read by the runtime as the movie plays and by the tool's inspect.
    const struct {
        const char* file;
        bool inspected;
    } files[] = {{"Movie.ZKV", true},       {"Demo/character.zka", true}, {"Demo/banner.zkb", true},
                 {"Demo/figure.zkp", true}, {"Demo/title.zki", true},     {"Demo/chime.wav", false},
                 {"Demo/theme.mid", false}};
    for (const auto& f : files) {
        const fs::path path = data / f.file;
        std::string original;
        ASSERT_TRUE(readContentFile(path.string(), original)) << path;
        for (const Variant& v : kVariants) {
            const std::string what = std::string(f.file) + " " + v.name;
            damage(original, path, v.damage);
            // With a capture the sound device is there, so the movie's sounds are read too.
            const test::ChildRun played =
                test::runChild({kRuntime, "--headless", "--frames", "20", "--fixed-step", "16.667", "--data", data.string(),
                                "--audio-out", (dir / "capture.wav").string()},
                               dir / "stderr.txt", 120, kAddressSpace, kEnvironment);
            expectSound(played, "quorvane: " + what);
            // Music names media of any size (a video): a giant there is FFmpeg's to refuse by its content.
            const bool music = std::string(f.file).ends_with(".mid");
            if (v.unreadable && !(music && v.damage == Damage::Sparse)) {
                EXPECT_NE(played.err.find(fs::path(f.file).filename().string()), std::string::npos) << what << "\n" << played.err;
                if (std::string(f.file) == "Movie.ZKV") {
                    EXPECT_NE(played.status, 0) << what;
                }
            }
            if (f.inspected) {
                const test::ChildRun inspected =
                    test::runChild({kTool, "inspect", path.string()}, dir / "stderr.txt", 120, kAddressSpace, kEnvironment);
                expectSound(inspected, "inspect: " + what);
                if (v.unreadable || v.damage == Damage::Empty) {
                    EXPECT_NE(inspected.status, 0) << what << "\n" << inspected.err;
                }
            }
        }
        fs::remove_all(path);
        test::writeFile(path, original);
    }
}

TEST(DamagedContent, SettingsAndRecordingsThatCannotBeReadAreRefused) {
    const fs::path dir = test::makeTempFolder("damaged-settings");
    fs::create_directories(dir / "Data");
    const fs::path settings = dir / "config" / "quorvane" / "settings";
    const fs::path recording = dir / "session.txt";
    const std::string goodSettings = "toon = on\n", goodRecording = "1 key-down 32 0 0\n2 key-up 32 0 0\n";
    fs::create_directories(settings.parent_path());
    const std::vector<std::string> environment = {"LP_NUM_THREADS=1", "XDG_CONFIG_HOME=" + (dir / "config").string()};
    for (const Variant& v : kVariants) {
        damage(goodSettings, settings, v.damage);
        const test::ChildRun run = test::runChild(
            {kRuntime, "--headless", "--frames", "3", "--fixed-step", "16.667", "--data", (dir / "Data").string()},
            dir / "stderr.txt", 120, kAddressSpace, environment);
        expectSound(run, std::string("settings ") + v.name);
        // A settings file is only a wish: the run goes on without it, and says why.
        if (v.unreadable) {
            EXPECT_NE(run.err.find("settings: cannot read " + settings.string()), std::string::npos) << run.err;
        }

        damage(goodRecording, recording, v.damage);
        const test::ChildRun replayed =
            test::runChild({kRuntime, "--headless", "--frames", "3", "--fixed-step", "16.667", "--data",
                            (dir / "Data").string(), "--replay-input", recording.string()},
                           dir / "stderr.txt", 120, kAddressSpace, kEnvironment);
        expectSound(replayed, std::string("recording ") + v.name);
        const bool refused = v.unreadable || v.damage == Damage::Head || v.damage == Damage::Flipped;
        if (refused) {
            EXPECT_EQ(replayed.status, 2) << v.name << "\n" << replayed.err;
        }
        if (refused) {
            EXPECT_NE(replayed.err.find(recording.string()), std::string::npos) << replayed.err;
        }
    }
}

}  // namespace
}  // namespace qv
