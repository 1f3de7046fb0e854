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
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) return {};
    std::string found;
    while (dirent* entry = ::readdir(dir)) {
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
        if (!exists(candidate)) {
            const std::string match = findIgnoringCase(folder, part);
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
    const std::string folder = cut == std::string_view::npos ? "." : std::string(modelPath.substr(0, cut == 0 ? 1 : cut));
    const std::string beside = resolveContentPath(folder == "/" ? "/" + name : folder + "/" + name);
    if (::stat(beside.c_str(), &st) != 0) return asNamed;
    if (besideModel) *besideModel = true;
    return beside;
}

std::FILE* openContentFile(std::string_view contentPath) {
    const std::string path = resolveContentPath(contentPath);
    struct stat st;
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return nullptr;
    return std::fopen(path.c_str(), "rb");
}

bool readContentFile(std::string_view contentPath, std::string& bytes) {
    std::FILE* f = openContentFile(contentPath);
    if (!f) return false;
    bytes.clear();
    // One read into a buffer of the file's size; the loop below only runs for files that grow or
    // cannot tell their size.
    struct stat st;
    if (::fstat(::fileno(f), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
        bytes.resize(static_cast<std::size_t>(st.st_size));
        bytes.resize(std::fread(bytes.data(), 1, bytes.size(), f));
    }
    char buffer[65536];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, n);
    std::fclose(f);
    return true;
}

bool readContentFile(std::string_view contentPath, FileBytes& bytes) {
    std::FILE* f = openContentFile(contentPath);
    if (!f) return false;
    bytes = FileBytes{};
    std::size_t capacity = 0;
    struct stat st;
    if (::fstat(::fileno(f), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
        capacity = static_cast<std::size_t>(st.st_size);
        bytes.data = std::unique_ptr<std::uint8_t[]>(new std::uint8_t[capacity]);
        bytes.size = std::fread(bytes.data.get(), 1, capacity, f);
    }
    // A file that grows while it is read, or cannot tell its size, is read on in doubling steps.
    std::uint8_t more[65536];
    std::size_t n;
    while ((n = std::fread(more, 1, sizeof more, f)) > 0) {
        if (bytes.size + n > capacity) {
            const std::size_t grown = std::max(bytes.size + n, capacity * 2);
            auto larger = std::unique_ptr<std::uint8_t[]>(new std::uint8_t[grown]);
            if (bytes.size) std::memcpy(larger.get(), bytes.data.get(), bytes.size);
            bytes.data = std::move(larger);
            capacity = grown;
        }
        std::memcpy(bytes.data.get() + bytes.size, more, n);
        bytes.size += n;
    }
    std::fclose(f);
    return true;
}

Result checkContentFile(std::string_view contentPath) {
    const std::string path = resolveContentPath(contentPath);
    const std::string name(contentPath);
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) {
        const int error = errno;
        return Result::failure(error == ENOENT ? FailureKind::NotFound : FailureKind::Unreadable,
                               "cannot read " + name + ": " + std::strerror(error));
    }
    const char* instead = S_ISDIR(st.st_mode)                      ? "it is a folder"
                          : S_ISFIFO(st.st_mode)                   ? "it is a FIFO"
                          : S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode) ? "it is a device"
                          : !S_ISREG(st.st_mode)                   ? "it is not a plain file"
                                                                   : nullptr;
    if (instead) return Result::failure(FailureKind::Unreadable, "cannot read " + name + ": " + instead);
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return Result::failure(FailureKind::Unreadable, "cannot read " + name + ": " + std::strerror(errno));
    std::fclose(f);
    return Result::success();
}

std::string commandLinePath(std::string_view typed) {
    const std::string path(typed);
    return !path.empty() && exists(path) ? path : utf8ToSjis(path);
}

}  // namespace qv
