/*
 * Lists a temporary folder of real files to check filtering, order and shown names, then checks
 * the path helpers and the listing at the root.
 */
#include <gtest/gtest.h>

#include "platform/ui/folder_listing.h"
#include "tests/support/temp_folder.h"
#include "world/file_chooser.h"

namespace qv {
namespace {

TEST(FolderListing, UpFoldersThenAcceptedFilesWithShiftJisNamesShownAsUtf8) {
    const auto dir = test::makeTempFolder("listing");
    const std::string sjisTest = "\x83\x65\x83\x58\x83\x67";  // テスト in Shift-JIS
    test::writeFile(dir / (sjisTest + ".ZKV"), "x");
    test::writeFile(dir / "b.zkv", "x");
    test::writeFile(dir / "A.Zkv", "x");
    test::writeFile(dir / "c.txt", "x");
    test::writeFile(dir / ".hidden.zkv", "x");
    // With no dot before the letters this is a bare name, not an extension, so it must stay out of
    // the list.
    test::writeFile(dir / "zkv", "x");
    test::writeFile(dir / "Sub" / "x.zkv", "x");
    test::writeFile(dir / "another" / "y", "x");
    // The filter decides on files: Sub and another are listed without the extension. It matches
    // ZKV whatever the case, so b.zkv and A.Zkv both pass.
    const auto entries = listFolder(dir.string(), [](const std::string& n) { return chooserFilterAccepts("ZKV", n); });
    std::vector<std::string> shown;
    for (const FolderEntry& e : entries) shown.push_back((e.folder ? "/" : "") + e.display);
    // Folders come first and case is ignored: another precedes Sub, though in byte order S (0x53)
    // would precede a (0x61).
    const std::vector<std::string> expected = {"/..", "/another", "/Sub", "A.Zkv", "b.zkv", "テスト.ZKV"};
    EXPECT_EQ(shown, expected);
    // What is opened is the name as the folder holds it.
    EXPECT_EQ(entries.back().name, sjisTest + ".ZKV");
    // A missing folder gives no entries, not even the way up.
    EXPECT_TRUE(listFolder((dir / "missing").string(), nullptr).empty());
}

TEST(FolderListing, Paths) {
    EXPECT_EQ(parentFolder("/a/b"), "/a");
    EXPECT_EQ(parentFolder("/a/b/"), "/a");
    EXPECT_EQ(parentFolder("/a"), "/");
    EXPECT_EQ(parentFolder("/"), "/");
    EXPECT_EQ(joinFolder("/", "x"), "/x");
    EXPECT_EQ(joinFolder("/a", "x"), "/a/x");
    EXPECT_EQ(displayNameOf("plain"), "plain");
    EXPECT_EQ(displayNameOf("映画"), "映画");
    EXPECT_EQ(displayNameOf("\x83\x65\x83\x58\x83\x67"), "テスト");
    // At the root there is no way up.
    const auto root = listFolder("/", nullptr);
    ASSERT_FALSE(root.empty());
    EXPECT_NE(root.front().name, "..");
}

}  // namespace
}  // namespace qv
