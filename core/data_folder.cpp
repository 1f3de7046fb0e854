#include "core/data_folder.h"

#include "core/file_ops.h"

namespace qv {

void followDataFolderMarkers() {
    if (fileExists("ZK.Lib") || fileExists("ZK.LibDebug")) changeFolder("../");
    if (fileExists("../ZK.Lib") || fileExists("../ZK.LibDebug")) changeFolder("../../");
}

std::string dataFolderFor(const std::string& programPath, const std::string& overrideFolder) {
    if (!overrideFolder.empty()) return overrideFolder;
    const std::size_t cut = programPath.find_last_of("/\\");
    const std::string folder = cut == std::string::npos ? std::string(".") : programPath.substr(0, cut);
    return folder + "/Data";
}

}  // namespace qv
