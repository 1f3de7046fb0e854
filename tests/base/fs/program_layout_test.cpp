/*
 * Checks how a program's own path leads to its install prefix and to the files that belong to it.
 * installPrefixOf is tried on paths that need not exist, while programFile is tried on a small
 * tree made in a temporary folder. A file beside the program comes first, then the one under the
 * prefix, in share/quorvane for content and lib/quorvane for helpers. When neither exists, the
 * path beside the program is returned.
 */
#include "base/fs/program_layout.h"

#include <gtest/gtest.h>

#include "tests/support/temp_folder.h"

namespace qv {
namespace {

// A program counts as installed when its folder is bin or lib/quorvane, compared by whole folder
// names: bin2 does not match, nor does a program directly in lib. The prefix of /bin is "/", since
// an empty string means that there is no prefix.
TEST(ProgramLayout, PrefixOfAnInstalledProgram) {
    const struct {
        const char* program;
        const char* prefix;
    } cases[] = {
        {"/usr/bin/quorvane", "/usr"},
        {"/usr/lib/quorvane/quorvane-tool-full", "/usr"},
        {"/opt/q/bin/quorvane", "/opt/q"},
        {"/bin/quorvane", "/"},
        {"/home/me/build/dbg/bin2/quorvane", ""},
        {"/usr/lib/quorvane-tool-full", ""},
        {"quorvane", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(installPrefixOf(c.program), c.prefix) << c.program;
}

// A prefix laid out as the package installs it, and a build folder with everything beside the programs.
TEST(ProgramLayout, FilesBesideTheProgramElseInTheirInstalledPlace) {
    const std::filesystem::path root = test::makeTempFolder("program-layout");
    const std::string prefix = (root / "usr").string();
    // The cases depend on which paths exist; the contents are never compared.
    test::writeFile(root / "usr/lib/quorvane/quorvane-codecs.so", "x");
    test::writeFile(root / "usr/lib/quorvane/quorvane-tool-full", "x");
    test::writeFile(root / "usr/share/quorvane/Data/Movie.ZKV", "ZKV");
    test::writeFile(root / "build/bin/Data/Movie.ZKV", "ZKV");
    test::writeFile(root / "build/bin/quorvane-codecs.so", "x");
    // A Data beside an installed program wins, as the original's Data beside its program file.
    test::writeFile(root / "mixed/bin/Data/Movie.ZKV", "ZKV");
    // With Data in both places under mixed, the case below shows which one wins.
    test::writeFile(root / "mixed/share/quorvane/Data/Movie.ZKV", "ZKV");
    const std::string build = (root / "build/bin").string(), mixed = (root / "mixed").string();

    const struct {
        // Most of these program paths are only text: no quorvane or quorvane-tool file is made in
        // the tree.
        std::string program, name;
        // The place chooses the installed folder that is searched. In the last case
        // quorvane-codecs.so does exist in lib/quorvane, but it is asked for as Content, so it is
        // not found there.
        InstalledPlace place;
        std::string expected;
    } cases[] = {
        {prefix + "/bin/quorvane", "Data", InstalledPlace::Content, prefix + "/share/quorvane/Data"},
        {prefix + "/lib/quorvane/quorvane-tool-full", "Data", InstalledPlace::Content, prefix + "/share/quorvane/Data"},
        {prefix + "/bin/quorvane-tool", "quorvane-codecs.so", InstalledPlace::Helpers,
         prefix + "/lib/quorvane/quorvane-codecs.so"},
        {prefix + "/bin/quorvane-tool", "quorvane-tool-full", InstalledPlace::Helpers,
         prefix + "/lib/quorvane/quorvane-tool-full"},
        {build + "/quorvane", "Data", InstalledPlace::Content, build + "/Data"},
        {build + "/quorvane-tool", "quorvane-codecs.so", InstalledPlace::Helpers, build + "/quorvane-codecs.so"},
        {mixed + "/bin/quorvane", "Data", InstalledPlace::Content, mixed + "/bin/Data"},
        // Found nowhere: the place beside the program, which a failure then names.
        {prefix + "/bin/quorvane-tool", "quorvane-media.so", InstalledPlace::Helpers, prefix + "/bin/quorvane-media.so"},
        {build + "/quorvane-tool", "quorvane-tool-full", InstalledPlace::Helpers, build + "/quorvane-tool-full"},
        {prefix + "/bin/quorvane", "quorvane-codecs.so", InstalledPlace::Content, prefix + "/bin/quorvane-codecs.so"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(programFile(c.program, c.name, c.place), c.expected) << c.program << " " << c.name;
}

}  // namespace
}  // namespace qv
