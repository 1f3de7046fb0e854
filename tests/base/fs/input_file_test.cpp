// Every input is opened by one function: a plain file of at most its format's bound, anything else
// refused by what it is (without waiting on a FIFO), a file too large refused by its size before a
// byte is allocated.
#include "base/fs/input_file.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "tests/support/temp_folder.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

// One folder holds an entry of each kind, and each refused case is read twice, once into FileBytes
// and once into a string, to show that both forms agree.
TEST(InputFile, OnlyAPlainFileWithinItsBoundIsRead) {
    const fs::path dir = test::makeTempFolder("input-file-kinds");
    test::writeFile(dir / "plain.bin", "four");
    test::writeFile(dir / "empty.bin", "");
    fs::create_directories(dir / "folder");
    // Nothing opens the writing end, so a blocking open for reading would hang the test.
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    // The link is followed, and the device behind it decides. Such a device reports no size and
    // never ends, so a bound on the size alone could not refuse it.
    fs::create_symlink("/dev/zero", dir / "zero-link");
    // A sparse 3 GB file costs no disk: it must be refused by its size, not read.
    {
        const int fd = ::open((dir / "giant.bin").c_str(), O_WRONLY | O_CREAT, 0600);
        ASSERT_GE(fd, 0);
        // 3ll << 30 is 3221225472, the number the refusal must show. In a plain int the shift
        // would overflow.
        ASSERT_EQ(::ftruncate(fd, 3ll << 30), 0);
        ::close(fd);
    }
    struct Case {
        const char* name;
        // The bound is inclusive: the 4 bytes of plain.bin are read at 4 and refused at 3.
        std::uint64_t bound;
        FailureKind kind;  // None: read
        const char* says;
        std::size_t size;
    };
    const Case cases[] = {
        {"plain.bin", 4, FailureKind::None, "", 4},
        {"empty.bin", 4, FailureKind::None, "", 0},
        {"plain.bin", 3, FailureKind::TooLarge, "it is 4 bytes, more than such a file can hold (3)", 0},
        {"giant.bin", input_limits::kContent, FailureKind::TooLarge, "it is 3221225472 bytes", 0},
        {"folder", 1 << 20, FailureKind::Unreadable, "it is a folder", 0},
        {"fifo", 1 << 20, FailureKind::Unreadable, "it is a FIFO", 0},
        {"zero-link", 1 << 20, FailureKind::Unreadable, "it is a device", 0},
        {"missing.bin", 1 << 20, FailureKind::NotFound, "No such file or directory", 0},
    };
    for (const Case& c : cases) {
        const std::string path = (dir / c.name).string();
        FileBytes bytes;
        // The second argument is the name the messages use, so a refusal says "cannot read folder"
        // without the path of the temporary folder.
        const Result read = readInputFile(path, c.name, c.bound, bytes);
        EXPECT_EQ(read.kind, c.kind) << c.name << ": " << read.message;
        if (c.kind == FailureKind::None) {
            EXPECT_EQ(bytes.size, c.size) << c.name;
            continue;
        }
        EXPECT_EQ(bytes.data, nullptr) << c.name;
        EXPECT_NE(read.message.find(std::string("cannot read ") + c.name), std::string::npos) << read.message;
        EXPECT_NE(read.message.find(c.says), std::string::npos) << c.name << ": " << read.message;
        // Old text in the string shows that a failed read empties it, so a caller cannot mistake
        // earlier content for the file's.
        std::string text = "old";
        EXPECT_EQ(readInputFile(path, c.name, c.bound, text).kind, c.kind) << c.name;
        EXPECT_TRUE(text.empty()) << c.name;
    }
}

TEST(InputFile, AFileLargerThanOnePieceIsReadWhole) {
    const fs::path dir = test::makeTempFolder("input-file-pieces");
    std::string expected;
    // Each round adds 7 bytes, and 3145728 / 7 + 5 is 449394 rounds, so the file has 3145758
    // bytes, 30 more than 3 MiB. The changing first letter makes a lost or swapped piece show in
    // the comparison.
    for (int i = 0; i < (3 << 20) / 7 + 5; ++i) expected += static_cast<char>('a' + i % 26) + std::string("bcdef\n");
    test::writeFile(dir / "big.txt", expected);
    std::string text;
    // The bound is exactly the file's size, so reading in pieces must accept a file that fills it.
    ASSERT_TRUE(readInputFile((dir / "big.txt").string(), "big.txt", expected.size(), text)) << text;
    EXPECT_EQ(text, expected);
    FileBytes bytes;
    ASSERT_TRUE(readInputFile((dir / "big.txt").string(), "big.txt", expected.size(), bytes));
    ASSERT_EQ(bytes.size, expected.size());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data.get()), bytes.size), expected);
}

}  // namespace
}  // namespace qv
