#pragma once
// Writes a flat figure record as a ZKB file of version 2004000 or 2004020 (one layout), field for field
// as the loader reads it.
#include <cstdint>
#include <string>

namespace qv {
struct FlatModelSlot;

// The file's bytes; empty for a version that has no layout. Pools, faces and texture entries past
// 65535 cannot be written (their counts are 16 bits): the file is empty then too.
std::string writeZkb(const FlatModelSlot& figure, std::int32_t version);
bool writeZkbFile(const FlatModelSlot& figure, std::int32_t version, const std::string& path);

}  // namespace qv
