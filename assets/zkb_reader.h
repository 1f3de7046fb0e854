#pragma once
// ZKB, the flat bone figure format, versions 2004000 and 2004020 (one layout).
#include <cstddef>
#include <cstdint>
#include <string>

#include "base/result.h"

namespace qv {
struct FlatModelSlot;

constexpr std::int32_t kZkb2004 = 2004000;
constexpr std::int32_t kZkb2004020 = 2004020;

// What a file holds that playback does not use, for tools that write a file back as it was read.
struct ZkbStoredExtras {
    std::string cornerPadding;  // the 10 unused bytes of every corner, in file order
    std::string trailing;       // the bytes after the bones
};

// The magic "ZKB" and the version: BadFormat when the file does not start with them.
Result readZkbHeader(const void* data, std::size_t size, std::int32_t& version);

// Reads a whole 2004000 or 2004020 file into `figure`, a new default record. Every count and index is
// checked against the rest of the file, its pool and the record's capacities first; a failure names
// what is wrong (the record is then partly filled and must be dropped).
Result readZkbLayout(const void* data, std::size_t size, FlatModelSlot& figure, ZkbStoredExtras* kept = nullptr);

// Header, version range and layout together, as the loader applies them: TooOld below 2004000, TooNew
// above 2004020, Unsupported for a version between the two (nothing is read).
// `kept`, when given, receives what the record does not hold.
Result readZkb(const void* data, std::size_t size, FlatModelSlot& figure, ZkbStoredExtras* kept = nullptr);

}  // namespace qv
