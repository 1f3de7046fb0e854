#pragma once
// Outputs made under a temporary name beside their target and put in place only when complete: a file
// (a video the encoder library writes itself) or a folder of files. Until the commit the target is
// untouched; a failed output is removed whole.
#include <string>
#include <string_view>

#include "base/result.h"

namespace qv {

// A name in the target's folder that nothing has yet (".NAME.part-PID-N"); the target may end in '/'.
std::string temporaryNameBeside(const std::string& target);
// Makes the temporary folder of a folder output.
Result makeTemporaryFolder(const std::string& folder);
// A new file in a temporary folder: written whole, synced, closed; the failure says why.
Result writeNewFile(const std::string& path, std::string_view bytes);
// Syncs the finished file and renames it over the target.
Result commitFile(const std::string& temporary, const std::string& target);
// Puts a finished folder in place: renamed to the target when the target is missing or empty; into a
// target that holds files already, each file is renamed in, replacing the file of its name.
Result commitFolder(const std::string& temporary, const std::string& target);
// Removes an unfinished output: the file, or the folder with the files in it.
void removeTemporary(const std::string& temporary);

}  // namespace qv
