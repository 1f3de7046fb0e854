#pragma once
// Where the data lives: the marker files of a development tree, and Data beside the program.
#include <string>

namespace qv {

// In the working folder: "ZK.Lib" or "ZK.LibDebug" moves up one folder; then the same markers one
// folder higher move up two more, as the original's development layout needed.
void followDataFolderMarkers();
// The data folder: `overrideFolder` when given, else the program's folder plus "/Data".
std::string dataFolderFor(const std::string& programPath, const std::string& overrideFolder);

}  // namespace qv
