#pragma once
// The small file operations the whole engine uses. Names are content paths (see path_resolver.h).
#include <string>
#include <string_view>

#include "base/text/ascii_case.h"  // equalsIgnoringCase, used with the extensions these give

namespace qv {

// The text after the last "." of the name; empty when there is no "." after the first character.
std::string extensionOf(std::string_view name);
// The folder part of a Linux path: "." when it names no folder, "/" for a file at the root.
std::string folderOf(std::string_view path);
// The name after the last "/" of a Linux path.
std::string fileNameOf(std::string_view path);
// True when the file can be opened for reading.
bool fileExists(std::string_view name);
// The working folder's Linux path; empty when it cannot be told.
std::string workingFolder();
// Changes the working folder; failures are ignored.
void changeFolder(std::string_view path);

}  // namespace qv
