#pragma once
// Content names are Windows paths: backslashes, any letter case, Shift-JIS bytes. They are resolved
// on Linux as Windows would have found them, relative to the working folder.
#include <cstdio>
#include <string>
#include <string_view>

namespace qv {

// The Linux path of an existing file or folder named by a content path, or the path with its
// separators turned ("\" to "/") and its bytes converted when nothing matches.
std::string resolveContentPath(std::string_view contentPath);

// Opens a content path for reading (binary); null when it cannot be opened.
std::FILE* openContentFile(std::string_view contentPath);

// Reads a whole content file; false when it cannot be opened.
bool readContentFile(std::string_view contentPath, std::string& bytes);

}  // namespace qv
