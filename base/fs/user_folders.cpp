/*
 * Builds the user's settings and cache folder names from the environment alone; nothing is created
 * or looked up on disk, so a returned folder may not exist yet.
 */
#include "base/fs/user_folders.h"

#include <cstdlib>

namespace qv {

namespace {

std::string folderFrom(const char* variable, const char* underHome) {
    const char* given = std::getenv(variable);
    if (given && given[0] == '/') return std::string(given) + "/quorvane";
    const char* home = std::getenv("HOME");
    if (home && home[0]) return std::string(home) + "/" + underHome + "/quorvane";
    return {};
}

}  // namespace

std::string userConfigFolder() { return folderFrom("XDG_CONFIG_HOME", ".config"); }
std::string userCacheFolder() { return folderFrom("XDG_CACHE_HOME", ".cache"); }

}  // namespace qv
