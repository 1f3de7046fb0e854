#pragma once
// Where the data lives: the marker files of a development tree, and Data beside the program.
#include <string>

#include "base/result.h"

namespace qv {

// In the working folder: "ZK.Lib" or "ZK.LibDebug" moves up one folder; then the same markers one
// folder higher move up two more, as the original's development layout needed.
void followDataFolderMarkers();
// The data folder: `overrideFolder` when given, else Data beside the program, else the installed
// PREFIX/share/quorvane/Data of a program in PREFIX/bin.
std::string dataFolderFor(const std::string& programPath, const std::string& overrideFolder);
// A data folder named on the command line must be a folder that can be entered and read; the
// failure names it and says why.
Result checkDataFolder(const std::string& folder);

}  // namespace qv
