/*
 * Splits names by text alone, and opens files and moves the process-wide working folder for the
 * engine.
 */
#include "world/file_ops.h"

#include <unistd.h>

#include <cstdio>

#include "base/fs/path_resolver.h"

namespace qv {

std::string extensionOf(std::string_view name) {
    const std::size_t dot = name.rfind('.');
    // A leading dot starts no extension: ".cfg" gives an empty text, while "a.b.ZKV" gives "ZKV".
    if (dot == std::string_view::npos || dot == 0) return {};
    return std::string(name.substr(dot + 1));
}

std::string folderOf(std::string_view path) {
    const std::size_t cut = path.rfind('/');
    if (cut == std::string_view::npos) return ".";
    // A cut at 0 keeps the slash itself: "/a" gives "/", while "/m/a" gives "/m".
    return std::string(path.substr(0, cut == 0 ? 1 : cut));
}

std::string fileNameOf(std::string_view path) {
    const std::size_t cut = path.rfind('/');
    return std::string(cut == std::string_view::npos ? path : path.substr(cut + 1));
}

bool fileExists(std::string_view name) {
    std::FILE* f = openContentFile(name);
    if (!f) return false;
    std::fclose(f);
    return true;
}

std::string workingFolder() {
    char buffer[4096];
    // getcwd fails when the path and its NUL do not fit the buffer; the result is then empty.
    return ::getcwd(buffer, sizeof buffer) ? std::string(buffer) : std::string();
}

void changeFolder(std::string_view path) {
    const std::string resolved = resolveContentPath(path);
    if (::chdir(resolved.c_str()) != 0) {
        // Ignored, as the original did: the working folder stays where it was.
    }
}

}  // namespace qv
