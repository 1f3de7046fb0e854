// Files are put in place whole or not at all; a write that fails leaves the old file as it was,
// no temporary behind, and says why in the system's words.
#include "platform/fs/safe_write.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <string>

#include "base/fs/path_resolver.h"
#include "tests/support/temp_folder.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

std::string contents(const fs::path& p) {
    std::string bytes;
    EXPECT_TRUE(readContentFile(p.string(), bytes)) << p;
    return bytes;
}

std::size_t entriesIn(const fs::path& dir) {
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir)) ++n;
    return n;
}

TEST(SafeWrite, ReplacesTheTargetWholeAndKeepsItsPermissions) {
    const fs::path dir = test::makeTempFolder("safe-write-replace");
    const fs::path target = dir / "out.bin";
    ASSERT_TRUE(writeFileSafely(target.string(), "first"));
    ::chmod(target.c_str(), 0640);
    const std::string big(1 << 20, 'x');
    const Result r = writeFileSafely(target.string(), big);
    ASSERT_TRUE(r) << r.message;
    EXPECT_EQ(contents(target), big);
    struct stat st;
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(entriesIn(dir), 1u);  // no temporary left
}

// A file size limit makes the write fail part way, as a full disk would.
TEST(SafeWrite, AWriteCutShortLeavesTheOldFileAndNoTemporary) {
    const fs::path dir = test::makeTempFolder("safe-write-cut");
    const fs::path target = dir / "model.zkp";
    test::writeFile(target, "the old file");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        const Result r = writeFileSafely(target.string(), std::string(100000, 'y'));
        const bool saysWhy = r.message.find("File too large") != std::string::npos &&
                             r.message.find(target.string()) != std::string::npos;
        std::_Exit(r ? 10 : saysWhy ? 0 : 11);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "10: reported success, 11: no system reason";
    EXPECT_EQ(contents(target), "the old file");
    EXPECT_EQ(entriesIn(dir), 1u);
}

TEST(SafeWrite, OutputPathsThatCannotBeWrittenAreRefusedBeforeAnyWork) {
    const fs::path dir = test::makeTempFolder("safe-write-paths");
    const fs::path fifo = dir / "pipe.png";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    fs::create_directories(dir / "folder.png");
    const struct {
        std::string path;
        const char* why;
    } cases[] = {
        {(dir / "missing" / "out.png").string(), "No such file or directory"},
        {fifo.string(), "FIFO"},
        {"/dev/null", "device"},
        {(dir / "folder.png").string(), "folder"},
        {(dir / "plain").string() + "/out.png", "Not a directory"},
    };
    test::writeFile(dir / "plain", "x");
    for (const auto& c : cases) {
        const Result r = checkOutputPath(c.path);
        EXPECT_FALSE(r) << c.path;
        EXPECT_NE(r.message.find(c.why), std::string::npos) << c.path << ": " << r.message;
        // The writer refuses the same paths, and a FIFO does not block it.
        EXPECT_FALSE(writeFileSafely(c.path, "data")) << c.path;
    }
    EXPECT_TRUE(checkOutputPath((dir / "new.png").string()));
    EXPECT_TRUE(checkOutputFolder((dir / "frames" / "deeper").string()));
    EXPECT_FALSE(checkOutputFolder((dir / "plain" / "frames").string()));
}

TEST(SafeWrite, AStreamAbandonedBeforeCommitLeavesNothing) {
    const fs::path dir = test::makeTempFolder("safe-write-stream");
    const fs::path target = dir / "out.json";
    test::writeFile(target, "old");
    {
        SafeFileWriter w;
        ASSERT_TRUE(w.open(target.string()));
        ASSERT_TRUE(w.write("{\"partial\":"));
    }
    EXPECT_EQ(contents(target), "old");
    EXPECT_EQ(entriesIn(dir), 1u);
    SafeFileWriter w;
    ASSERT_TRUE(w.open(target.string()));
    ASSERT_TRUE(w.write("new "));
    ASSERT_TRUE(w.write("text"));
    ASSERT_TRUE(w.commit());
    EXPECT_EQ(contents(target), "new text");
}

// A process id that no process has: a child that has ended and been waited for.
pid_t endedProcess() {
    const pid_t child = ::fork();
    if (child == 0) std::_Exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}

TEST(SafeWrite, TemporariesOfKilledRunsToTheSameTargetAreRemovedByTheNextRun) {
    const fs::path dir = test::makeTempFolder("safe-write-stale");
    const std::string dead = std::to_string(endedProcess());
    const std::string alive = std::to_string(::getppid());
    const std::string stale[] = {".out.wav.tmp-" + dead + "-0", ".out.wav.part-" + dead + "-3", "out.wav.partial-" + dead};
    for (const std::string& name : stale) test::writeFile(dir / name, "left by a killed run");
    fs::create_directories(dir / (".out.wav.part-" + dead + "-4"));
    test::writeFile(dir / (".out.wav.part-" + dead + "-4") / "frame_00001.png", "x");
    // Kept: a run still going, another target, a name that only looks alike.
    const std::string kept[] = {".out.wav.tmp-" + alive + "-0", ".other.wav.tmp-" + dead + "-0", ".out.wav.tmp-x" + dead};
    for (const std::string& name : kept) test::writeFile(dir / name, "kept");
    ASSERT_TRUE(writeFileSafely((dir / "out.wav").string(), "new"));
    for (const std::string& name : stale) EXPECT_FALSE(fs::exists(dir / name)) << name;
    EXPECT_FALSE(fs::exists(dir / (".out.wav.part-" + dead + "-4")));
    for (const std::string& name : kept) EXPECT_TRUE(fs::exists(dir / name)) << name;
    EXPECT_EQ(contents(dir / "out.wav"), "new");
}

TEST(SafeWrite, BytesWrittenAgainInPlaceReplaceTheirPlaceOnly) {
    const fs::path dir = test::makeTempFolder("safe-write-at");
    SafeFileWriter w;
    ASSERT_TRUE(w.open((dir / "out.wav").string()));
    ASSERT_TRUE(w.write("HEADER-body-of-the-file"));
    ASSERT_TRUE(w.writeAt(0, "header"));
    ASSERT_TRUE(w.commit());
    EXPECT_EQ(contents(dir / "out.wav"), "header-body-of-the-file");
}

}  // namespace
}  // namespace qv
