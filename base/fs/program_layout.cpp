/*
 * Locates the running program and the files that belong with it. programFile looks beside the
 * program first and turns to the installed folders only when installPrefixOf recognises the folder
 * the program lies in.
 */
#include "base/fs/program_layout.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstring>

namespace qv {

namespace {

bool exists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

bool endsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

std::string ownProgramPath() {
    char buffer[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    // readlink writes no ending zero, so the string is built from the returned length.
    return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
}

std::string installPrefixOf(const std::string& programPath) {
    const std::size_t slash = programPath.rfind('/');
    if (slash == std::string::npos) return {};
    const std::string folder = programPath.substr(0, slash);
    for (const std::string& tail : {std::string("/bin"), "/" + std::string(kHelperFolder)}) {
        if (endsWith(folder, tail)) {
            const std::string prefix = folder.substr(0, folder.size() - tail.size());
            // "/usr/bin/x" gives "/usr". For "/bin/x" nothing is left after the tail is cut, and
            // "/" is returned because empty means not installed.
            return prefix.empty() ? "/" : prefix;
        }
    }
    return {};
}

std::string programFile(const std::string& programPath, const std::string& name, InstalledPlace place) {
    const std::size_t slash = programPath.rfind('/');
    const std::string beside = (slash == std::string::npos ? std::string(".") : programPath.substr(0, slash)) + "/" + name;
    if (exists(beside)) return beside;
    const std::string prefix = installPrefixOf(programPath);
    if (prefix.empty()) return beside;
    // The root prefix is dropped before the slash is added, so the path does not begin with "//".
    const std::string installed = (prefix == "/" ? std::string() : prefix) + "/" +
                                  (place == InstalledPlace::Helpers ? kHelperFolder : kContentFolder) + "/" + name;
    return exists(installed) ? installed : beside;
}

}  // namespace qv
