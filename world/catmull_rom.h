#pragma once
// Catmull-Rom interpolation shared by every keyframe kind, and the neighbours of a key.

namespace qv {

// The cubic Hermite curve from p1 (t = 0) to p2 (t = 1) with Catmull-Rom tangents.
inline float catmullRom(float p0, float p1, float p2, float p3, float t) {
    const float m1 = ((p1 - p0) + (p2 - p1)) * 0.5f;
    const float m2 = ((p2 - p1) + (p3 - p2)) * 0.5f;
    const float t2 = t * t;
    const float t3 = t2 * t;
    return p1 * (2 * t3 - 3 * t2 + 1) + m1 * (t3 - 2 * t2 + t) + p2 * (-2 * t3 + 3 * t2) + m2 * (t3 - t2);
}

// The four keys a value is interpolated over: previous, current, next and after-next. The list
// wraps at both ends, so the last segment runs from the last key to the first.
struct KeyNeighbours {
    int previous = 0, current = 0, next = 0, afterNext = 0;
};

inline KeyNeighbours keyNeighbours(int k, int n) {
    KeyNeighbours r;
    r.current = k;
    r.previous = k == 0 ? n - 1 : k - 1;
    r.next = k + 1 >= n ? 0 : k + 1;
    r.afterNext = r.next + 1 >= n ? 0 : r.next + 1;
    return r;
}

}  // namespace qv
