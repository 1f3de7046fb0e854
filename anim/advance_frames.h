#pragma once
// The frame advance shared by every animated kind: earn a fraction of a frame per pass, play each
// whole frame earned, wrap to frame 0 at the motion length.
#include <cmath>
#include <cstdint>

namespace qv {

// Adds `gain` to the accumulator and plays every whole frame earned: frame + 1, searchKeys(), a
// negative frame becomes 0, a frame at or past `length` becomes 0 and onWrap() runs. The fraction
// left stays in the accumulator.
//
// searchKeys must depend on the current frame only (a key search does), and onWrap must only set
// state (a finished flag): then whole repetitions of the motion inside one huge gain are skipped
// with the same outcome as playing them, and a stalled clock cannot hang the pass.
template <class SearchKeys, class OnWrap>
void advanceFrames(std::int32_t& frame, float& accumulator, std::int32_t length, float gain,
                   SearchKeys&& searchKeys, OnWrap&& onWrap) {
    accumulator += gain;
    if (!std::isfinite(accumulator)) {
        accumulator = 0;  // a broken gain must not stop the record for good
        return;
    }
    if (!(accumulator >= 1.0f)) return;
    // Taking one frame at a time off a float below 2^24 is exact, so this is the same remainder.
    const float whole = std::floor(accumulator);
    accumulator -= whole;

    double remaining = whole;
    const double period = length > 0 ? length : 1;  // frames from 0 back to 0
    while (remaining > 0) {
        if (frame == 0 && remaining - 1 >= period) {
            // From frame 0 every `period` frames end with a wrap back to 0: skip whole ones, keeping
            // at least the last (partial or whole) one so the final frames are searched as played.
            remaining = std::fmod(remaining - 1, period) + 1;
            onWrap();
        }
        // The frame counter is 32 bits and may have been set to anything from outside.
        frame = static_cast<std::int32_t>(static_cast<std::uint32_t>(frame) + 1u);
        searchKeys();
        if (frame < 0) frame = 0;
        if (frame >= length) {
            frame = 0;
            onWrap();
        }
        remaining -= 1;
    }
}

}  // namespace qv
