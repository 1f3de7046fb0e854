#pragma once
// MSZIP inflation through zlib.
#include "base/compress/mszip.h"

namespace qv {

// Inflates every block of `in` onto `out`; fails, saying why, on a damaged stream or one that would
// inflate past 256 MiB.
Result inflateMsZip(std::span<const std::uint8_t> in, InflatedBytes& out);

class ZlibCompression final : public Compression {
public:
    Result inflateMsZip(std::span<const std::uint8_t> in, InflatedBytes& out) override { return qv::inflateMsZip(in, out); }
};

}  // namespace qv
