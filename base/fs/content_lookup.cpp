/*
 * Turns a name from content into a path, trying the places in order and taking the first that
 * exists inside a root. Root and path are both made canonical before they are compared, so links
 * and ".." count by where they lead. A name that is absolute, or that led outside the roots on
 * some try, gets one more try by its file name alone.
 */
#include "base/fs/content_lookup.h"

#include <sys/stat.h>

#include <filesystem>

#include "base/fs/path_resolver.h"

namespace qv {

namespace {

namespace fs = std::filesystem;

// Folders count too, and links are followed, so a dangling link does not exist.
bool exists(const std::string& path) {
    struct stat st;
    return !path.empty() && ::stat(path.c_str(), &st) == 0;
}

// Drive letters and leading separators: the authoring machine's absolute names.
bool isAbsoluteName(std::string_view name) {
    if (!name.empty() && (name[0] == '/' || name[0] == '\\')) return true;
    return name.size() >= 2 && name[1] == ':' &&
           ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'));
}

// Links are resolved in the part of the path that exists and the rest is tidied as text, so a
// missing file can be tested too. On an error the whole path is only tidied as text.
std::string canonical(const std::string& path) {
    std::error_code ec;
    fs::path p = fs::weakly_canonical(fs::absolute(path, ec), ec);
    if (ec) p = fs::absolute(path, ec).lexically_normal();
    return p.string();
}

bool holds(const std::string& root, const std::string& path) {
    if (path == root) return true;
    if (root == "/") return true;
    // The separator must follow the root: "/data" is a prefix of "/database/a.wav", but the
    // character at index 5 is 'b', so it is not held.
    return path.size() > root.size() && path.compare(0, root.size(), root) == 0 && path[root.size()] == '/';
}

std::string under(const std::string& folder, std::string_view name) {
    return folder == "/" ? "/" + std::string(name) : folder + "/" + std::string(name);
}

}  // namespace

bool insideContentRoots(const std::string& linuxPath, const std::vector<std::string>& roots) {
    if (roots.empty()) return true;
    const std::string path = canonical(linuxPath);
    for (const std::string& root : roots)
        if (holds(canonical(root), path)) return true;
    return false;
}

void addContentRoot(std::vector<std::string>& roots, const std::string& folder) {
    if (folder.empty()) return;
    const std::string path = canonical(folder);
    // Works one way only: "/a/b" after "/a" adds nothing, while "/a" after "/a/b" leaves both
    // listed.
    for (const std::string& root : roots)
        if (holds(canonical(root), path)) return;
    roots.push_back(path);
}

ContentFound lookUpContent(std::string_view contentName, const ContentPlaces& places) {
    if (contentName.empty()) return {};
    const bool absolute = isAbsoluteName(contentName);
    bool escaping = absolute;
    auto take = [&](const std::string& path, ContentWhere where, ContentFound& found) {
        if (!exists(path)) {
            // A missing file outside the roots still marks the name as escaping, which leads to
            // the last try below instead of Missing.
            if (!insideContentRoots(path, places.roots)) escaping = true;
            return false;
        }
        if (!insideContentRoots(path, places.roots)) {
            escaping = true;
            return false;
        }
        found = {path, where};
        return true;
    };
    ContentFound found;
    if (take(resolveContentPath(contentName), ContentWhere::AsNamed, found)) return found;
    if (!absolute) {
        if (!places.dataFolder.empty() &&
            take(resolveContentPath(under(places.dataFolder, contentName)), ContentWhere::DataFolder, found))
            return found;
        if (!places.namingFolder.empty() && places.namingFolder != places.dataFolder &&
            take(resolveContentPath(under(places.namingFolder, contentName)), ContentWhere::NamingFolder, found))
            return found;
    }
    if (!escaping) return {resolveContentPath(contentName), ContentWhere::Missing};
    const std::string last = contentFileName(contentName);
    // "." and ".." would name folders, which exists() accepts.
    if (!places.dataFolder.empty() && !last.empty() && last != "." && last != "..") {
        const std::string path = resolveContentPath(under(places.dataFolder, last));
        if (exists(path) && insideContentRoots(path, places.roots)) return {path, ContentWhere::LastPartInDataFolder};
    }
    return {{}, ContentWhere::Refused};
}

const char* contentWhereText(ContentWhere where) {
    switch (where) {
        case ContentWhere::AsNamed: return "the working folder";
        case ContentWhere::DataFolder: return "the data folder";
        case ContentWhere::NamingFolder: return "the folder of the movie that names it";
        case ContentWhere::LastPartInDataFolder: return "the data folder, by its file name";
        case ContentWhere::Missing: return "nowhere";
        case ContentWhere::Refused: return "nowhere inside the content's folders";
    }
    return "nowhere";
}

}  // namespace qv
