#pragma once
// Face normals made unit length a batch at a time, as every face-normal walk of the engine makes them.
#include <cmath>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace qv {

// Unit normals of a batch of face cross products (x, y, z in separate arrays); a face without area (or
// with a length that is not a number) has no direction and gets (0, 0, 0). Four at a time where the
// processor has it: the same square roots and divisions, so the same bits.
inline void normaliseBatch(float* x, float* y, float* z, int n) {
    int i = 0;
#if defined(__SSE2__)
    const __m128 zero = _mm_setzero_ps();
    for (; i + 4 <= n; i += 4) {
        const __m128 vx = _mm_loadu_ps(x + i), vy = _mm_loadu_ps(y + i), vz = _mm_loadu_ps(z + i);
        const __m128 len =
            _mm_sqrt_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(vx, vx), _mm_mul_ps(vy, vy)), _mm_mul_ps(vz, vz)));
        const __m128 keep = _mm_cmpgt_ps(len, zero);
        _mm_storeu_ps(x + i, _mm_and_ps(keep, _mm_div_ps(vx, len)));
        _mm_storeu_ps(y + i, _mm_and_ps(keep, _mm_div_ps(vy, len)));
        _mm_storeu_ps(z + i, _mm_and_ps(keep, _mm_div_ps(vz, len)));
    }
#endif
    for (; i < n; ++i) {
        const float len = std::sqrt(x[i] * x[i] + y[i] * y[i] + z[i] * z[i]);
        if (len > 0.0f) {
            x[i] /= len;
            y[i] /= len;
            z[i] /= len;
        } else {
            x[i] = y[i] = z[i] = 0.0f;
        }
    }
}

}  // namespace qv
