#include "core/data_folder.h"

#include "world/file_ops.h"

namespace qv {

void followDataFolderMarkers() {
    if (fileExists("ZK.Lib") || fileExists("ZK.LibDebug")) changeFolder("../");
    if (fileExists("../ZK.Lib") || fileExists("../ZK.LibDebug")) changeFolder("../../");
}

std::string dataFolderFor(const std::string& programPath, const std::string& overrideFolder) {
    if (!overrideFolder.empty()) return overrideFolder;
    return folderOf(programPath) + "/Data";
}

}  // namespace qv
