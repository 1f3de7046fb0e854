// A name content gives is found as named, then in the data folder, then beside the file that named it,
// and never outside the content's folders.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "base/fs/content_lookup.h"
#include "tests/support/temp_folder.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

struct Layout {
    fs::path top = test::makeTempFolder("content-lookup");
    fs::path data = top / "Data";
    fs::path outside = top.parent_path() / (top.filename().string() + "-outside");
    Layout() {
        fs::create_directories(data / "Demo" / "Sub");
        fs::create_directories(top / "System");
        fs::create_directories(outside);
        test::writeFile(data / "Demo" / "stage.zkp", "ZKP");          // named from the data folder
        test::writeFile(data / "Demo" / "Sub" / "near.png", "PNG");    // named from its movie's folder
        test::writeFile(data / "Demo" / "Here.wav", "RIFF");           // in the working folder
        test::writeFile(data / "secret.txt", "in the data folder");     // the last part of escaping names
        test::writeFile(top / "System" / "shadow2d.png", "PNG");       // beside the data folder
        test::writeFile(outside / "secret.txt", "outside");
        test::writeFile(outside / "only-outside.txt", "outside");
        fs::create_symlink(outside / "only-outside.txt", data / "link.txt");
    }
    ~Layout() { fs::remove_all(outside); }
    ContentPlaces places() const {
        ContentPlaces p;
        addContentRoot(p.roots, top.string());
        p.dataFolder = data.string();
        p.namingFolder = (data / "Demo" / "Sub").string();
        return p;
    }
};

TEST(ContentLookup, FindsNamesWhereTheyAreAndKeepsThemInsideTheContent) {
    Layout l;
    test::WorkingFolderGuard guard;
    ASSERT_EQ(::chdir((l.data / "Demo").c_str()), 0);  // where a file dialog leaves it
    const std::string outsideAbsolute = (l.outside / "secret.txt").string();
    const std::string outsideOnly = (l.outside / "only-outside.txt").string();
    const struct {
        std::string name;
        ContentWhere where;
        fs::path path;  // empty: no file is read
    } cases[] = {
        {"Here.wav", ContentWhere::AsNamed, l.data / "Demo" / "Here.wav"},
        {"demo\\STAGE.zkp", ContentWhere::DataFolder, l.data / "Demo" / "stage.zkp"},
        {"near.png", ContentWhere::NamingFolder, l.data / "Demo" / "Sub" / "near.png"},
        {"..\\..\\System\\shadow2d.png", ContentWhere::AsNamed, l.top / "System" / "shadow2d.png"},
        {"nothing.zkp", ContentWhere::Missing, {}},
        // Escaping and absolute names: their file name in the data folder, else refused.
        {"..\\..\\..\\" + l.outside.filename().string() + "\\secret.txt", ContentWhere::LastPartInDataFolder,
         l.data / "secret.txt"},
        {outsideAbsolute, ContentWhere::LastPartInDataFolder, l.data / "secret.txt"},
        {"C:\\Windows\\secret.txt", ContentWhere::LastPartInDataFolder, l.data / "secret.txt"},
        {outsideOnly, ContentWhere::Refused, {}},
        {"..\\..\\..\\..\\..\\..\\..\\..\\etc\\passwd", ContentWhere::Refused, {}},
        {"/etc/passwd", ContentWhere::Refused, {}},
        {"..\\..\\..\\..\\..\\..\\..\\..", ContentWhere::Refused, {}},
        // A link inside the data folder to a file outside it is outside.
        {"..\\link.txt", ContentWhere::Refused, {}},
    };
    for (const auto& c : cases) {
        const ContentFound found = lookUpContent(c.name, l.places());
        EXPECT_EQ(found.where, c.where) << c.name << " -> " << found.path;
        if (c.where == ContentWhere::Refused) {
            EXPECT_TRUE(found.path.empty()) << c.name;
        }
        if (!c.path.empty()) {
            EXPECT_EQ(fs::canonical(found.path), fs::canonical(c.path)) << c.name;
        }
    }
}

TEST(ContentLookup, WithoutRootsEveryNameIsTakenAsNamed) {
    Layout l;
    ContentPlaces open;  // a tool reading one file the user named
    const std::string absolute = (l.outside / "secret.txt").string();
    const ContentFound found = lookUpContent(absolute, open);
    EXPECT_EQ(found.where, ContentWhere::AsNamed);
    EXPECT_EQ(found.path, absolute);
}

TEST(ContentLookup, AFolderTheUserOpenedIsARoot) {
    Layout l;
    ContentPlaces p = l.places();
    const std::string name = (l.outside / "only-outside.txt").string();
    EXPECT_EQ(lookUpContent(name, p).where, ContentWhere::Refused);
    addContentRoot(p.roots, l.outside.string());
    EXPECT_EQ(lookUpContent(name, p).where, ContentWhere::AsNamed);
    // A folder inside a root adds nothing.
    const std::size_t roots = p.roots.size();
    addContentRoot(p.roots, (l.data / "Demo").string());
    EXPECT_EQ(p.roots.size(), roots);
}

}  // namespace
}  // namespace qv
