/*
 * Finds on a case-sensitive disk the files that content names in Windows style. resolveContentPath
 * tries the name as written, then with separators turned and the drive letter dropped; bytes that
 * are not UTF-8 are tried raw before they are converted. The openers and readers resolve first and
 * pass the result to the input file functions, along with the name as written for messages.
 */
#include "base/fs/path_resolver.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <vector>

#include "base/text/sjis.h"

namespace qv {

namespace {

bool exists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

// The entry of `folder` whose name matches `name` ignoring ASCII letter case, or empty.
std::string findIgnoringCase(const std::string& folder, const std::string& name) {
    // An empty folder stands for the working folder, as it does in joinPath.
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) return {};
    std::string found;
    while (dirent* entry = ::readdir(dir)) {
        // The first match in directory order wins, so the file system decides whether "A.BMP"
        // finds "A.bmp" or "a.bmp" when both are there.
        if (::strcasecmp(entry->d_name, name.c_str()) == 0) {
            found = entry->d_name;
            break;
        }
    }
    ::closedir(dir);
    return found;
}

std::string joinPath(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    if (folder == "/") return "/" + name;
    return folder + "/" + name;
}

// Walks the components, taking the exact name when it exists and a case-insensitive match otherwise.
std::string resolveComponents(const std::string& path) {
    if (exists(path)) return path;
    std::vector<std::string> parts;
    std::string current;
    for (char c : path) {
        if (c == '/') {
            parts.push_back(current);
            current.clear();
        } else {
            current.push_back(c);
        }
    }
    // No slash follows the last part, so it is added here. "/a/b" gives "", "a" and "b", and the
    // loop below starts at 1 to pass over the empty one.
    parts.push_back(current);

    std::string folder;
    std::size_t first = 0;
    if (!path.empty() && path[0] == '/') {
        folder = "/";
        first = 1;
    }
    for (std::size_t i = first; i < parts.size(); ++i) {
        const std::string& part = parts[i];
        if (part.empty()) continue;
        if (part == "." || part == "..") {
            folder = folder.empty() ? part : joinPath(folder, part);
            continue;
        }
        std::string candidate = joinPath(folder, part);
        // Only a part missing under its exact name costs a directory scan. With "data/tex/a.bmp"
        // on disk, "Data/TEX/a.bmp" grows as "data", "data/tex", "data/tex/a.bmp".
        if (!exists(candidate)) {
            const std::string match = findIgnoringCase(folder, part);
            // One part without a match gives back the whole path as it came, without the case
            // corrections made so far.
            if (match.empty()) return path;
            candidate = joinPath(folder, match);
        }
        folder = candidate;
    }
    return folder.empty() ? path : folder;
}

}  // namespace

std::string resolveContentPath(std::string_view contentPath) {
    std::string path(contentPath);
    // A name that exists exactly as written is that file (a Linux name may hold a backslash).
    if (!path.empty() && exists(path)) return path;
    for (char& c : path)
        if (c == '\\') c = '/';
    // Drive letters of the authoring machine mean nothing here: "C:/x" is looked up as "/x".
    if (path.size() >= 2 && path[1] == ':' &&
        ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z')))
        path.erase(0, 2);
    if (!isValidUtf8(path)) {
        // A file named with the Shift-JIS bytes themselves is taken first, else its UTF-8 name.
        const std::string raw = resolveComponents(path);
        if (exists(raw)) return raw;
        path = sjisToUtf8(path);
    }
    return resolveComponents(path);
}

std::string contentFileName(std::string_view p) {
    std::size_t start = 0;
    // Bytes are paired only when the text is not valid UTF-8. In "tex\" followed by 0x83 0x5C and
    // ".bmp", the 0x5C at index 5 is skipped with its lead byte, so the name starts at 4.
    const bool utf8 = isValidUtf8(p);
    for (std::size_t i = 0; i < p.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(p[i]);
        if (c == '/' || c == '\\') start = i + 1;
        else if (!utf8 && isSjisLeadByte(c)) ++i;  // its second byte may be a backslash
    }
    return std::string(p.substr(start));
}

std::string resolveBesideModel(std::string_view contentPath, std::string_view modelPath, bool* besideModel) {
    if (besideModel) *besideModel = false;
    const std::string asNamed = resolveContentPath(contentPath);
    struct stat st;
    if (::stat(asNamed.c_str(), &st) == 0) return asNamed;
    const std::string name = contentFileName(contentPath);
    if (name.empty()) return asNamed;
    const std::size_t cut = modelPath.rfind('/');
    // The model path is split at "/" only: "m/a.x" gives "m", "a.x" gives ".", and "/a.x" keeps
    // its slash and gives "/".
    const std::string folder = cut == std::string_view::npos ? "." : std::string(modelPath.substr(0, cut == 0 ? 1 : cut));
    const std::string beside = resolveContentPath(folder == "/" ? "/" + name : folder + "/" + name);
    if (::stat(beside.c_str(), &st) != 0) return asNamed;
    if (besideModel) *besideModel = true;
    return beside;
}

std::FILE* openContentFile(std::string_view contentPath, std::uint64_t maxBytes) {
    InputFile file;
    if (!openInputFile(resolveContentPath(contentPath), std::string(contentPath), maxBytes, file)) return nullptr;
    // A successful fdopen makes the stream the owner, so the descriptor is released to keep it
    // from being closed twice. When fdopen fails, file still owns it and closes it.
    std::FILE* f = ::fdopen(file.fd(), "rb");
    if (f) file.release();
    return f;
}

bool readContentFile(std::string_view contentPath, std::string& bytes, std::uint64_t maxBytes) {
    return readInputFile(resolveContentPath(contentPath), std::string(contentPath), maxBytes, bytes).ok();
}

bool readContentFile(std::string_view contentPath, FileBytes& bytes, std::uint64_t maxBytes) {
    return readInputFile(resolveContentPath(contentPath), std::string(contentPath), maxBytes, bytes).ok();
}

Result checkContentFile(std::string_view contentPath, std::uint64_t maxBytes) {
    InputFile file;
    return openInputFile(resolveContentPath(contentPath), std::string(contentPath), maxBytes, file);
}

std::string commandLinePath(std::string_view typed) {
    const std::string path(typed);
    return !path.empty() && exists(path) ? path : utf8ToSjis(path);
}

}  // namespace qv
