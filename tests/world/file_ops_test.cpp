/*
 * Checks how content names written the Windows way reach files on a case-sensitive disk:
 * extensions, path lookup, folder changes, Shift-JIS text and the choice of the data folder. The
 * tests that touch the disk build small trees in temporary folders and compare the result with the
 * names as they were created. Relative names depend on the working folder, which the whole process
 * shares, so each test that changes it first creates a WorkingFolderGuard.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "world/file_ops.h"
#include "base/fs/path_resolver.h"
#include "base/text/sjis.h"
#include "tests/support/temp_folder.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

TEST(ExtensionOf, EdgeCases) {
    struct Case {
        const char* name;
        const char* ext;
    };
    // Only the last dot counts, and a leading dot starts a name, not an extension. The backslash
    // is not treated as a separator here, so "dir.d\file" gives "d\file". The letter case is kept,
    // which leaves it to callers to compare without case.
    const Case cases[] = {{".hidden", ""}, {"a.b.txt", "txt"}, {"A.ZKP", "ZKP"}, {"noext", ""}, {"x.", ""},
                          {"dir.d\\file", "d\\file"}, {"", ""}};
    for (const Case& c : cases) EXPECT_EQ(extensionOf(c.name), c.ext) << c.name;
}

TEST(PathResolver, WindowsNamesFindLinuxFiles) {
    test::WorkingFolderGuard guard;
    const fs::path dir = test::makeTempFolder("resolver");
    test::writeFile(dir / "Models" / "Figure.zkp", "m");
    test::writeFile(dir / "画像" / "顔.png", "p");
    fs::current_path(dir);
    struct Case {
        std::string contentPath;
        std::string expect;
    };
    // The expected side is the spelling on disk, whatever case the content used. The Japanese name
    // goes in as Shift-JIS and comes out as UTF-8, and a leading "./" stays.
    const Case cases[] = {
        {"Models\\Figure.zkp", "Models/Figure.zkp"},
        {"MODELS\\figure.ZKP", "Models/Figure.zkp"},
        {"models/FIGURE.zkp", "Models/Figure.zkp"},
        {utf8ToSjis("画像\\顔.png"), "画像/顔.png"},
        {"./Models\\Figure.zkp", "./Models/Figure.zkp"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(resolveContentPath(c.contentPath), c.expect) << c.expect;
        EXPECT_TRUE(fileExists(c.contentPath)) << c.expect;
    }
    EXPECT_FALSE(fileExists("Models\\Missing.zkp"));
    EXPECT_FALSE(fileExists("Models"));  // a folder is not a file that can be read
    std::string bytes;
    // ASSERT ends the test here if the read fails, since the bytes below would then mean nothing.
    ASSERT_TRUE(readContentFile("models\\figure.zkp", bytes));
    EXPECT_EQ(bytes, "m");
}

TEST(PathResolver, AbsoluteWindowsPathsDropTheirDrive) {
    const fs::path dir = test::makeTempFolder("resolver-abs");
    test::writeFile(dir / "Tex.bmp", "t");
    // The drive is put before a real absolute path and the file name is in the wrong case, so both
    // corrections are needed to find Tex.bmp.
    std::string windows = "C:" + dir.string() + "/TEX.BMP";
    for (char& c : windows)
        if (c == '/') c = '\\';
    EXPECT_EQ(resolveContentPath(windows), (dir / "Tex.bmp").string());
}

TEST(ChangeFolder, FailureLeavesTheWorkingFolder) {
    test::WorkingFolderGuard guard;
    const fs::path dir = test::makeTempFolder("chdir");
    fs::create_directories(dir / "Sub");
    fs::current_path(dir);
    changeFolder("sub");
    EXPECT_EQ(fs::current_path(), dir / "Sub");
    // The folder must still be Sub from the successful change above, not the folder the test began
    // in.
    changeFolder("does-not-exist");
    EXPECT_EQ(fs::current_path(), dir / "Sub");
}

TEST(ShiftJis, RoundTripsJapaneseAndReplacesBrokenBytes) {
    const std::string utf8 = "グループ 3 親ボーン ｱｲｳ";
    const std::string sjis = utf8ToSjis(utf8);
    EXPECT_NE(sjis, utf8);
    // The first character becomes the bytes 83 4F in Shift-JIS, and 83 cannot begin a UTF-8
    // character.
    EXPECT_FALSE(isValidUtf8(sjis));
    EXPECT_EQ(sjisToUtf8(sjis), utf8);
    EXPECT_EQ(sjisToUtf8("abc"), "abc");
    // A lone lead byte at the end is broken input: it turns into '?' instead of failing.
    EXPECT_EQ(sjisToUtf8(std::string("ab\x83", 3)), "ab?");
}

}  // namespace
}  // namespace qv

#include "core/data_folder.h"

namespace qv {
namespace {

TEST(DataFolder, MarkersMoveUpTheTree) {
    struct Case {
        const char* what;
        std::vector<std::string> markers;  // relative to root, start folder is root/a/b/c
        std::string endsIn;                // relative to root
    };
    // In the fourth row the marker in c leads to a/b; from there the marker in a is one higher and
    // leads up two more, to the root: 1 + 2 = 3.
    const Case cases[] = {
        {"no marker stays", {}, "a/b/c"},
        {"ZK.Lib here moves up one", {"a/b/c/ZK.Lib"}, "a/b"},
        {"ZK.LibDebug here moves up one", {"a/b/c/ZK.LibDebug"}, "a/b"},
        {"markers here and one higher move up three", {"a/b/c/ZK.Lib", "a/ZK.LibDebug"}, ""},
        {"a marker one higher alone moves up two", {"a/b/ZK.Lib"}, "a"},
    };
    for (const Case& c : cases) {
        test::WorkingFolderGuard guard;
        const std::filesystem::path root = test::makeTempFolder("markers");
        std::filesystem::create_directories(root / "a/b/c");
        // Markers are written empty: their presence is what counts, not their content.
        for (const auto& m : c.markers) test::writeFile(root / m, "");
        std::filesystem::current_path(root / "a/b/c");
        followDataFolderMarkers();
        // Both sides are made canonical so that a symbolic link in the temporary path, or the
        // empty endsIn, cannot make equal folders compare unequal.
        EXPECT_EQ(std::filesystem::canonical(std::filesystem::current_path()),
                  std::filesystem::canonical(root / c.endsIn))
            << c.what;
    }
}

TEST(DataFolder, DataBesideTheProgramUnlessGiven) {
    EXPECT_EQ(dataFolderFor("/opt/q/bin/quorvane", ""), "/opt/q/bin/Data");
    EXPECT_EQ(dataFolderFor("/opt/q/bin/quorvane", "/srv/content"), "/srv/content");
}

}  // namespace
}  // namespace qv
