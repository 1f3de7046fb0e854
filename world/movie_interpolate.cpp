// Catmull-Rom values of a movie item between its keys: the player and the renderer both ask for them.
#include <algorithm>
#include <cmath>

#include "world/catmull_rom.h"
#include "world/movie_records.h"

namespace qv {

namespace {

// The member pointer selects the field and N its component count, so one body serves fields of
// three and four floats.
template <std::size_t N>
void interpolateField(const MovieItem& item, float (MovieKey::*field)[N], float (&out)[N], int p0, int p1, int p2,
                      int p3, float t) {
    for (std::size_t c = 0; c < N; ++c)
        out[c] = catmullRom((item.keys[p0].*field)[c], (item.keys[p1].*field)[c], (item.keys[p2].*field)[c],
                            (item.keys[p3].*field)[c], t);
}

}  // namespace

void interpolate(MovieItem& item, int k, float t) {
    // A key count above the array's size is cut to 16, so no index below leaves keys.
    const int n = std::min(item.keyCount, kMovieKeysPerItem);
    if (n < 1 || k < 0 || k >= n) return;
    // Neighbours beyond either end repeat the end key. With 3 keys, k = 2 gives 1, 2, 2, 2 and k =
    // 0 gives 0, 0, 1, 2.
    const int p0 = std::max(k - 1, 0), p1 = k, p2 = std::min(k + 1, n - 1), p3 = std::min(k + 2, n - 1);
    MovieValues& v = item.current;
    interpolateField(item, &MovieKey::position, v.position, p0, p1, p2, p3, t);
    interpolateField(item, &MovieKey::target, v.target, p0, p1, p2, p3, t);
    interpolateField(item, &MovieKey::rotation, v.rotation, p0, p1, p2, p3, t);
    interpolateField(item, &MovieKey::quaternion, v.quaternion, p0, p1, p2, p3, t);
    interpolateField(item, &MovieKey::scale, v.scale, p0, p1, p2, p3, t);
    interpolateField(item, &MovieKey::colour, v.colour, p0, p1, p2, p3, t);
    // Components interpolated separately do not keep unit length, so the result is rescaled in
    // place.
    float* q = v.quaternion;
    const float length = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
    // Written as a negation so that a NaN length also ends in the identity rotation.
    if (!(length >= 1e-7f)) {
        q[0] = q[1] = q[2] = 0;
        q[3] = 1;
    } else {
        for (int c = 0; c < 4; ++c) q[c] /= length;
    }
}

}  // namespace qv
