#pragma once
// Writes a 2D animation record as a ZKA file of version 2003000, 2004000 or 2004050, field for field as
// the loader reads it. Counts are written as the record holds them, so a record whose counts break the
// format's limits gives a file the loader must refuse.
#include <cstdint>
#include <string>

namespace qv {
struct AnimationSlot;
struct ZkaStoredExtras;
}

namespace qv::tools {

// The file's bytes; empty for a version that has no layout. A 2003000 file holds the images, the length
// of motion 0 and the frames and images of layer 1's keys in motion 0; everything else is implied.
// With `kept` (what the reader kept of a file) the file is written back as it was read: the stored pivot
// blocks, entry counts and image numbers, the trailing bytes, and for a version between two supported
// ones the header and those bytes alone.
std::string writeZka(const AnimationSlot& animation, std::int32_t version, const ZkaStoredExtras* kept = nullptr);
bool writeZkaFile(const AnimationSlot& animation, std::int32_t version, const std::string& path);

}  // namespace qv::tools
