#pragma once
// What the file dialog lists of a folder: the way up, the folders to enter, and the files its filter
// accepts, each with a name fit to show (a Shift-JIS name from a Windows archive shown as UTF-8).
#include <functional>
#include <string>
#include <vector>

namespace qv {

struct FolderEntry {
    std::string name;     // the name as the folder holds it (what is opened)
    std::string display;  // UTF-8
    bool folder = false;
};

// The name to show: valid UTF-8 as it is, anything else read as Shift-JIS.
std::string displayNameOf(const std::string& rawName);
// ".." first (except at the root), then the folders, then the accepted files; each group in order of
// the names shown, ignoring letter case. Names starting with "." are not listed. Empty when the folder
// cannot be read.
std::vector<FolderEntry> listFolder(const std::string& folder, const std::function<bool(const std::string&)>& accepts);
// The folder above (the root stays the root).
std::string parentFolder(const std::string& folder);
std::string joinFolder(const std::string& folder, const std::string& name);

}  // namespace qv
