#pragma once
// The key search every keyframe kind runs after each frame: which key the current frame is in and
// how far it is towards the next one. The segment after the last key runs to the first key of the
// next repetition of the motion (the wrap segment).
#include <cstdint>

namespace qv {

// frameOf(i) gives the frame of key i (0 <= i < count). `key` carries over from the previous search:
// it is kept when no key lies at or before the frame.
template <class FrameOf>
void keySearchBy(FrameOf frameOf, int count, std::int32_t frame, std::int32_t length, std::int32_t& key,
                 float& fraction) {
    if (count <= 1) {
        key = 0;
        fraction = 0;
        return;
    }
    for (int i = 0; i < count; ++i)
        if (frameOf(i) <= frame) key = i;
    // Differences in 64 bits: frames and lengths come from files.
    const std::int64_t first = frameOf(0), last = frameOf(count - 1);
    if (key == count - 1 || frame < first) {
        const std::int64_t span = first + length - last;
        const std::int64_t into = frame >= first ? frame - last : std::int64_t{frame} + length - last;
        // A span of 0 only arises from keys outside the motion; it stays on the last key.
        fraction = span == 0 ? 0.0f : static_cast<float>(into) / static_cast<float>(span);
        key = count - 1;
        return;
    }
    const std::int64_t from = frameOf(key), d = std::int64_t{frameOf(key + 1)} - from;
    fraction = d == 0 ? 0.0f : static_cast<float>(frame - from) / static_cast<float>(d);
}

// Keys whose first member is `frame`.
template <class Key>
void keySearch(const Key* keys, int count, std::int32_t frame, std::int32_t length, std::int32_t& key,
               float& fraction) {
    keySearchBy([keys](int i) { return keys[i].frame; }, count, frame, length, key, fraction);
}

}  // namespace qv
