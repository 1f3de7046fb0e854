#pragma once
// A content folder as one file the page fetches with a progress bar and unpacks into its in-memory file
// system before the engine starts. Little-endian: "QVPK", uint32 version 1, uint32 file count, then per
// file uint32 name length, the name (UTF-8, '/' between folders, relative to the folder), uint32 size;
// then the files' bytes in the same order.
#include <cstdint>
#include <string>
#include <vector>

#include "base/result.h"

namespace qv::tools {

struct PackedFile {
    std::string name;
    std::string bytes;
};

// The pack of these files, in their order.
std::string packFiles(const std::vector<PackedFile>& files);
// Reads a pack back (the tests, and a check of what was written); BadFormat or Truncated when damaged.
Result unpackFiles(const std::string& pack, std::vector<PackedFile>& out);
// Every plain file under `folder` (links are not followed), names sorted; NotFound when it is no folder,
// TooLarge beyond 1 GB or 100000 files.
Result packFolder(const std::string& folder, std::string& out);

}  // namespace qv::tools
