/*
 * Turns a directory into the rows of a file dialog. listFolder builds each path with joinFolder,
 * asks stat what it is, sorts on the UTF-8 display names, and uses parentFolder to decide whether
 * a way up belongs on top. Raw and shown names stay apart throughout, because the raw bytes are
 * what opens the file.
 */
#include "platform/ui/folder_listing.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>

#include "base/text/sjis.h"

namespace qv {

namespace {

// Folds ASCII letters only; the bytes of multi-byte UTF-8 characters are all above 0x7F, so they
// pass through untouched.
std::string folded(const std::string& s) {
    std::string out = s;
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

}  // namespace

std::string displayNameOf(const std::string& rawName) {
    return isValidUtf8(rawName) ? rawName : sjisToUtf8(rawName);
}

std::string parentFolder(const std::string& folder) {
    std::string f = folder;
    while (f.size() > 1 && f.back() == '/') f.pop_back();
    // Trailing slashes are gone by here: "/a/b/" gives "/a", "/a" gives "/", and a bare "a" gives
    // ".".
    const std::size_t cut = f.rfind('/');
    if (cut == std::string::npos) return ".";
    return cut == 0 ? "/" : f.substr(0, cut);
}

std::string joinFolder(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

std::vector<FolderEntry> listFolder(const std::string& folder, const std::function<bool(const std::string&)>& accepts) {
    std::vector<FolderEntry> folders, files;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return {};
    while (const dirent* e = ::readdir(dir)) {
        const std::string name = e->d_name;
        if (name.empty() || name[0] == '.') continue;
        struct stat st {};
        // stat follows symbolic links, so a link to a folder lists as a folder and a dangling link
        // drops out.
        if (::stat(joinFolder(folder, name).c_str(), &st) != 0) continue;
        FolderEntry entry{name, displayNameOf(name), S_ISDIR(st.st_mode)};
        if (entry.folder)
            folders.push_back(std::move(entry));
        else if (S_ISREG(st.st_mode) && (!accepts || accepts(name)))
            files.push_back(std::move(entry));
    }
    ::closedir(dir);
    const auto byName = [](const FolderEntry& a, const FolderEntry& b) { return folded(a.display) < folded(b.display); };
    std::sort(folders.begin(), folders.end(), byName);
    std::sort(files.begin(), files.end(), byName);
    std::vector<FolderEntry> out;
    out.reserve(folders.size() + files.size() + 1);
    if (parentFolder(folder) != folder) out.push_back({"..", "..", true});
    for (auto& f : folders) out.push_back(std::move(f));
    for (auto& f : files) out.push_back(std::move(f));
    return out;
}

}  // namespace qv
