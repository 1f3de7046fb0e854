#pragma once
// ZKA, the 2D animation format, versions 2003000, 2004000 and 2004050.
#include <cstddef>
#include <cstdint>

#include "platform/result.h"

namespace qv {
struct AnimationSlot;

constexpr std::int32_t kZka2003 = 2003000;
constexpr std::int32_t kZka2004 = 2004000;
constexpr std::int32_t kZka2004050 = 2004050;

// The magic "ZKA" and the version: BadFormat when the file does not start with them.
Result readZkaHeader(const void* data, std::size_t size, std::int32_t& version);

// Reads the layout of `version` (one of the three above) after the 7-byte header into `animation`, a
// new default record, and stores the version in it. Every count and index is checked against the rest
// of the file and the record's capacities first; a failure names what is wrong (the record is then
// partly filled and must be dropped). Pivots are the file's: the loader replaces those of 2003000 and
// 2004000 files by half the loaded image sizes.
Result readZkaLayout(const void* data, std::size_t size, std::int32_t version, AnimationSlot& animation);

// Header, version range and layout together, as the loader applies them: TooOld below 2003000, TooNew
// above 2004050, and a version between two supported ones reads nothing (success, record untouched).
Result readZka(const void* data, std::size_t size, AnimationSlot& animation);

}  // namespace qv
