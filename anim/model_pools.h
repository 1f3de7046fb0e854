#pragma once
// Checked reads of a model's geometry pools: an index from a file that names no entry reads as zero,
// so a bad corner never reads outside a pool.
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "world/model_slot.h"
#include "world/truncate_to_int.h"

namespace qv {

template <class T>
inline const T& poolAt(const std::vector<T>& pool, std::int32_t count, std::int32_t index) {
    static constexpr T kZero{};
    const std::int64_t n = count < static_cast<std::int64_t>(pool.size()) ? count : static_cast<std::int64_t>(pool.size());
    return index >= 0 && index < n ? pool[static_cast<std::size_t>(index)] : kZero;
}

inline bool poolHas(std::size_t poolSize, std::int32_t count, std::int32_t index) {
    return index >= 0 && index < count && static_cast<std::size_t>(index) < poolSize;
}

// A8R8G8B8 from four channel values already on the 0..255 scale: each truncated, R, G and B cut to
// their low 8 bits, alpha shifted up as it is.
inline std::uint32_t packTruncatedColour(float r, float g, float b, float a) {
    const std::uint32_t A = static_cast<std::uint32_t>(truncateToInt(a));
    const std::uint32_t R = static_cast<std::uint32_t>(truncateToInt(r)) & 0xFF;
    const std::uint32_t G = static_cast<std::uint32_t>(truncateToInt(g)) & 0xFF;
    const std::uint32_t B = static_cast<std::uint32_t>(truncateToInt(b)) & 0xFF;
    return (A << 24) + (R << 16) + (G << 8) + B;
}

// Faces with 3 or 4 corners are drawn as triangles; 1 and 2 corners as points and lines.
inline int cornerCountOf(const Face& f) { return f.cornerCount > 4 ? 4 : f.cornerCount; }
inline int faceCountOf(const ModelSlot& m) {
    return m.faceCount < static_cast<std::int32_t>(m.faces.size()) ? (m.faceCount < 0 ? 0 : m.faceCount)
                                                                    : static_cast<std::int32_t>(m.faces.size());
}
inline int groupCountOf(const ModelSlot& m) { return m.groupCount < 0 ? 0 : (m.groupCount > kMaxGroups ? kMaxGroups : m.groupCount); }
inline int positionCountOf(const ModelSlot& m) {
    return m.positionCount < static_cast<std::int32_t>(m.positions.size())
               ? (m.positionCount < 0 ? 0 : m.positionCount)
               : static_cast<std::int32_t>(m.positions.size());
}

}  // namespace qv
