#include "core/data_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/fs/program_layout.h"
#include "world/file_ops.h"

namespace qv {

void followDataFolderMarkers() {
    if (fileExists("ZK.Lib") || fileExists("ZK.LibDebug")) changeFolder("../");
    // Tested from wherever the line above left off, so both moves can happen: starting in /a/b/c
    // with a marker there goes to /a/b, and a marker in /a then leads on to /.
    if (fileExists("../ZK.Lib") || fileExists("../ZK.LibDebug")) changeFolder("../../");
}

Result checkDataFolder(const std::string& folder) {
    if (folder.empty()) return Result::failure(FailureKind::NotFound, "the data folder named is empty");
    struct stat st;
    if (::stat(folder.c_str(), &st) != 0) {
        // Copied at once, since building the message could overwrite errno.
        const int error = errno;
        return Result::failure(error == ENOENT ? FailureKind::NotFound : FailureKind::Unreadable,
                               "data folder " + folder + ": " + std::strerror(error));
    }
    if (!S_ISDIR(st.st_mode)) {
        const char* what = S_ISFIFO(st.st_mode) ? "a FIFO" : S_ISREG(st.st_mode) ? "a file" : "not a folder";
        return Result::failure(FailureKind::Unreadable, "data folder " + folder + ": it is " + what + ", not a folder");
    }
    // Reading lists the folder's entries, and execute permission is what lets files inside be
    // reached.
    if (::access(folder.c_str(), R_OK | X_OK) != 0)
        return Result::failure(FailureKind::Unreadable, "data folder " + folder + ": " + std::strerror(errno));
    return Result::success();
}

std::string dataFolderFor(const std::string& programPath, const std::string& overrideFolder) {
    if (!overrideFolder.empty()) return overrideFolder;
    return programFile(programPath, "Data", InstalledPlace::Content);
}

}  // namespace qv
