#pragma once
// Content names are Windows paths: backslashes, any letter case, Shift-JIS bytes. They are resolved
// on Linux as Windows would have found them, relative to the working folder.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "base/fs/input_file.h"
#include "base/result.h"

namespace qv {

// The Linux path of an existing file or folder named by a content path, or the path with its
// separators turned ("\" to "/") and its bytes converted when nothing matches.
std::string resolveContentPath(std::string_view contentPath);

// The last component of a content path: the text after its last "\\" or "/" (a "\\" that is the second
// byte of a Shift-JIS character does not count).
std::string contentFileName(std::string_view contentPath);

// Where a file a model names is read from: the name as the content names it; when that does not exist
// (a drive letter or folder of the authoring machine, a folder that was not copied), its file name in
// the model's own folder (the folder of modelPath), where a copied model keeps its textures.
// *besideModel tells which was taken.
std::string resolveBesideModel(std::string_view contentPath, std::string_view modelPath, bool* besideModel);

// Opens a content path for reading (binary) through openInputFile; null when it cannot be opened, is
// not a plain file or is larger than `maxBytes`.
std::FILE* openContentFile(std::string_view contentPath, std::uint64_t maxBytes = input_limits::kContent);

// Reads a whole content file (readInputFile); false when it cannot be read, and checkContentFile with
// the same bound says why.
bool readContentFile(std::string_view contentPath, std::string& bytes, std::uint64_t maxBytes = input_limits::kContent);
bool readContentFile(std::string_view contentPath, FileBytes& bytes, std::uint64_t maxBytes = input_limits::kContent);

// Whether a content file can be read, and why not: NotFound when nothing has the name, Unreadable with
// the system's reason (or what it is instead: a folder, a FIFO, a device), TooLarge past `maxBytes`.
Result checkContentFile(std::string_view contentPath, std::uint64_t maxBytes = input_limits::kContent);

// A path typed on a command line is a Linux path first: when it names something it is used as given
// (its bytes, UTF-8 or not, and its backslashes kept); otherwise it is a content path typed in UTF-8,
// converted to the content's Shift-JIS.
std::string commandLinePath(std::string_view typed);

}  // namespace qv
