#pragma once
// ZKA, the 2D animation format, versions 2003000, 2004000 and 2004050.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/result.h"

namespace qv {
struct AnimationSlot;

constexpr std::int32_t kZka2003 = 2003000;
constexpr std::int32_t kZka2004 = 2004000;
constexpr std::int32_t kZka2004050 = 2004050;

// What a file holds that playback does not use, for tools that write a file back as it was read.
struct ZkaStoredExtras {
    // The file's version: a version between two supported ones leaves the record's own.
    std::int32_t version = 0;
    // 2004000 and 2004050: every image's two pivot blocks as stored, x values then y values.
    std::vector<std::vector<std::int32_t>> pivotBlocks;
    // 2003000: every entry's byte count (entry 0 the placeholder) and layer 1's stored image numbers
    // (1-based; 0 also names image 0).
    std::vector<std::int32_t> entryCounts;
    std::vector<std::int32_t> imageNumbers;
    // The bytes after the layout (after the header for a version without one).
    std::string trailing;
};

// The magic "ZKA" and the version: BadFormat when the file does not start with them.
Result readZkaHeader(const void* data, std::size_t size, std::int32_t& version);

// Reads the layout of `version` (one of the three above) after the 7-byte header into `animation`, a
// new default record, and stores the version in it. Every count and index is checked against the rest
// of the file and the record's capacities first; a failure names what is wrong (the record is then
// partly filled and must be dropped). Pivots are the file's: the loader replaces those of 2003000 and
// 2004000 files by half the loaded image sizes.
Result readZkaLayout(const void* data, std::size_t size, std::int32_t version, AnimationSlot& animation,
                     ZkaStoredExtras* kept = nullptr);

// Header, version range and layout together, as the loader applies them: TooOld below 2003000, TooNew
// above 2004050, and a version between two supported ones reads nothing (success, record untouched).
// `kept`, when given, receives what the record does not hold.
Result readZka(const void* data, std::size_t size, AnimationSlot& animation, ZkaStoredExtras* kept = nullptr);

}  // namespace qv
