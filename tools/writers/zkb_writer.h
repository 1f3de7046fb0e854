#pragma once
// Writes a flat figure record as a ZKB file of version 2004000 or 2004020 (one layout), field for field
// as the loader reads it.
#include <cstdint>
#include <string>

namespace qv {
struct FlatModelSlot;
struct ZkbStoredExtras;
}

namespace qv::tools {

// The file's bytes; empty for a version that has no layout. Pools, faces and texture entries past
// 65535 cannot be written (their counts are 16 bits): the file is empty then too.
// With `kept` (what the reader kept of a file) the corners' unused bytes and the trailing bytes are the
// stored ones, so a file read is written back as it was.
std::string writeZkb(const FlatModelSlot& figure, std::int32_t version, const ZkbStoredExtras* kept = nullptr);
bool writeZkbFile(const FlatModelSlot& figure, std::int32_t version, const std::string& path);

}  // namespace qv::tools
