#pragma once
// The Shift-JIS (code page 932) tables our converter reads: made once from the C library's CP932
// converter by scripts/cp932_tables.c, so every machine converts content's texts the same way.
#include <cstddef>
#include <cstdint>

namespace qv::cp932 {

// Lead bytes 81..9F and E0..FC, in that order; trail bytes 40..FC.
constexpr int kLeadCount = 60;
constexpr int kTrailCount = 0xFC - 0x40 + 1;
constexpr std::uint16_t kNoSingle = 0xFFFF;

// A byte on its own: its code point, or kNoSingle (lead bytes, 80, A0, FD..FF).
extern const std::uint16_t kSingle[256];
// A lead and a trail byte: the code point, or 0 when the pair is no character.
extern const std::uint16_t kPair[kLeadCount][kTrailCount];
// The code points that have a Shift-JIS form, ascending, and that form (one byte below 0x100).
extern const std::size_t kEncodedCount;
extern const std::uint16_t kEncodedUnicode[];
extern const std::uint16_t kEncodedBytes[];

}  // namespace qv::cp932
