#include "anim/flat_deform.h"

#if defined(__x86_64__)
#include <immintrin.h>

#include "base/process/cpu_features.h"
#endif

namespace qv {

namespace {

inline const FlatBoneSkin& skinOf(const FlatBoneSkin* skins, int usable, std::uint16_t b) {
    return skins[b < usable ? b : kFlatBoneCapacity];
}

// transformPoint((v - joint, 0), animated) for a point of the plane.
inline Vec2 through(const Vec2& v, const FlatBoneSkin& k) {
    const float dx = v.x - k.jx, dy = v.y - k.jy;
    return Vec2{dx * k.m0 + dy * k.m4 + k.m12, dx * k.m1 + dy * k.m5 + k.m13};
}

#if defined(__x86_64__)
static_assert(sizeof(FlatBoneSkin) == 32 && sizeof(FlatVertexWeight) == 12 && sizeof(Vec2) == 8);

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wpsabi"
#endif
#define QV_AVX2 __attribute__((target("avx2"), always_inline)) inline

// The skins of eight lanes' bones, turned from eight records into eight vectors of one field each: the
// records' halves are paired across the two 128-bit halves (lanes 0-3 low, 4-7 high), then transposed
// as two 4 x 4 blocks at once.
struct SkinLanes {
    __m256 jx, jy, m0, m1, m4, m5, m12, m13;
};

QV_AVX2 __m256 pairHalves(const FlatBoneSkin& low, const FlatBoneSkin& high, int half) {
    const float* l = &low.jx + half * 4;
    const float* h = &high.jx + half * 4;
    return _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(l)), _mm_loadu_ps(h), 1);
}

QV_AVX2 SkinLanes skinLanes(const FlatBoneSkin* const k[8]) {
    SkinLanes out;
    for (int half = 0; half < 2; ++half) {
        const __m256 r0 = pairHalves(*k[0], *k[4], half), r1 = pairHalves(*k[1], *k[5], half);
        const __m256 r2 = pairHalves(*k[2], *k[6], half), r3 = pairHalves(*k[3], *k[7], half);
        const __m256 t0 = _mm256_unpacklo_ps(r0, r1), t1 = _mm256_unpackhi_ps(r0, r1);
        const __m256 t2 = _mm256_unpacklo_ps(r2, r3), t3 = _mm256_unpackhi_ps(r2, r3);
        const __m256 f0 = _mm256_shuffle_ps(t0, t2, 0x44), f1 = _mm256_shuffle_ps(t0, t2, 0xEE);
        const __m256 f2 = _mm256_shuffle_ps(t1, t3, 0x44), f3 = _mm256_shuffle_ps(t1, t3, 0xEE);
        if (half == 0) {
            out.jx = f0, out.jy = f1, out.m0 = f2, out.m1 = f3;
        } else {
            out.m4 = f0, out.m5 = f1, out.m12 = f2, out.m13 = f3;
        }
    }
    return out;
}

// `through` on eight lanes.
QV_AVX2 void throughLanes(const SkinLanes& k, __m256 xs, __m256 ys, __m256& px, __m256& py) {
    const __m256 dx = _mm256_sub_ps(xs, k.jx), dy = _mm256_sub_ps(ys, k.jy);
    px = _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(dx, k.m0), _mm256_mul_ps(dy, k.m4)), k.m12);
    py = _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(dx, k.m1), _mm256_mul_ps(dy, k.m5)), k.m13);
}

// Eight positions at a time: each lane the same operations in the same order as `through` and the blend
// (separate multiplies and adds, no fused multiply-add), so the same bits as one by one.
__attribute__((target("avx2"))) std::size_t deformEightAtATime(const FlatBoneSkin* skins, int usable, const Vec2* rest,
                                                               const FlatVertexWeight* weights, Vec2* out,
                                                               std::size_t count) {
    const __m256i weightWords = _mm256_setr_epi32(1, 4, 7, 10, 13, 16, 19, 22);  // the weights of 12-byte records
    const __m256i inOrder = _mm256_setr_epi32(0, 1, 4, 5, 2, 3, 6, 7);
    const __m256 zero = _mm256_setzero_ps(), one = _mm256_set1_ps(1.0f);
    std::size_t v = 0;
    for (; v + 8 <= count; v += 8) {
        const FlatVertexWeight* w8 = weights + v;
        const FlatBoneSkin* first[8];
        const FlatBoneSkin* second[8];
        for (int i = 0; i < 8; ++i) {
            first[i] = &skinOf(skins, usable, w8[i].primaryBone);
            second[i] = &skinOf(skins, usable, w8[i].secondaryBone);
        }
        const __m256 w = _mm256_i32gather_ps(reinterpret_cast<const float*>(w8), weightWords, 4);
        // x0 y0 x1 y1 ... into the x lanes and the y lanes, in order.
        const __m256 a = _mm256_loadu_ps(&rest[v].x), b = _mm256_loadu_ps(&rest[v + 4].x);
        const __m256 xs = _mm256_permutevar8x32_ps(_mm256_shuffle_ps(a, b, 0x88), inOrder);
        const __m256 ys = _mm256_permutevar8x32_ps(_mm256_shuffle_ps(a, b, 0xDD), inOrder);
        __m256 p0x, p0y, p1x, p1y;
        throughLanes(skinLanes(first), xs, ys, p0x, p0y);
        throughLanes(skinLanes(second), xs, ys, p1x, p1y);
        const __m256 u = _mm256_sub_ps(one, w);
        const __m256 mx = _mm256_add_ps(p0x, _mm256_mul_ps(u, _mm256_sub_ps(p1x, p0x)));
        const __m256 my = _mm256_add_ps(p0y, _mm256_mul_ps(u, _mm256_sub_ps(p1y, p0y)));
        // Ordered comparisons: a NaN weight is not blended, as in the one-by-one loop.
        const __m256 blended = _mm256_and_ps(_mm256_cmp_ps(w, zero, _CMP_GT_OQ), _mm256_cmp_ps(w, one, _CMP_LT_OQ));
        const __m256 ox = _mm256_blendv_ps(p0x, mx, blended), oy = _mm256_blendv_ps(p0y, my, blended);
        // Back to x y pairs.
        const __m256 lo = _mm256_unpacklo_ps(ox, oy), hi = _mm256_unpackhi_ps(ox, oy);
        _mm256_storeu_ps(&out[v].x, _mm256_permute2f128_ps(lo, hi, 0x20));
        _mm256_storeu_ps(&out[v + 4].x, _mm256_permute2f128_ps(lo, hi, 0x31));
    }
    return v;
}
#undef QV_AVX2
#endif

}  // namespace

void deformFlatPositionsOneByOne(const FlatBoneSkin* skins, int usable, const Vec2* rest,
                                 const FlatVertexWeight* weights, Vec2* out, std::size_t count) {
    for (std::size_t v = 0; v < count; ++v) {
        const FlatVertexWeight& w = weights[v];
        const Vec2 p0 = through(rest[v], skinOf(skins, usable, w.primaryBone));
        const Vec2 p1 = through(rest[v], skinOf(skins, usable, w.secondaryBone));
        const float u = 1.0f - w.primaryWeight;
        const bool blended = w.primaryWeight > 0.0f && w.primaryWeight < 1.0f;
        // Chosen per component in registers: a select of the whole pair went through memory.
        const float mx = p0.x + u * (p1.x - p0.x), my = p0.y + u * (p1.y - p0.y);
        out[v].x = blended ? mx : p0.x;
        out[v].y = blended ? my : p0.y;
    }
}

void deformFlatPositions(const FlatBoneSkin* skins, int usable, const Vec2* rest, const FlatVertexWeight* weights,
                         Vec2* out, std::size_t count) {
    std::size_t done = 0;
#if defined(__x86_64__)
    if (cpuHasAvx2()) done = deformEightAtATime(skins, usable, rest, weights, out, count);
#endif
    deformFlatPositionsOneByOne(skins, usable, rest + done, weights + done, out + done, count - done);
}

}  // namespace qv
