#include "scene/instance_quads.h"

#include <cstdint>

#if defined(TAVRELLE_WIDE_LANES)
#include <immintrin.h>
#endif

namespace instance_layout {

#if defined(TAVRELLE_WIDE_LANES)

namespace {

// One axis of four instances. Every step is the one of InstanceLanes on twice the lanes: the
// values are integers well inside the 53 bits a double holds exactly, or the drift sum itself.
struct QuadAxis {
    const float* phases;
    const std::int16_t* steps;
    __m256d position, first, span, inverse, lo, hi, sizeLess1;
};

[[gnu::target("avx2"), gnu::always_inline]] inline QuadAxis quadAxisOf(const AxisTrack& t) {
    return QuadAxis{t.phases.data(),
                    t.steps.data(),
                    _mm256_set1_pd(t.position),
                    _mm256_set1_pd(t.first),
                    _mm256_set1_pd(t.span),
                    _mm256_set1_pd(1.0 / t.span),
                    _mm256_set1_pd(t.lo),
                    _mm256_set1_pd(t.hi),
                    _mm256_set1_pd(t.size - 1)};
}

// Block starts wrapIndex(trunc(phase + position), span) + first: the quotient from the rounded
// inverse, rounded to the nearest integer (adding and removing 1.5 * 2^52), is within half a
// span of the true one, so one addition of span brings a negative remainder into range.
[[gnu::target("avx2"), gnu::always_inline]] inline __m256d blockStarts(const QuadAxis& a, int i) {
    const __m256d at = _mm256_add_pd(_mm256_cvtps_pd(_mm_loadu_ps(a.phases + i)), a.position);
    const __m256d value = _mm256_cvtepi32_pd(_mm256_cvttpd_epi32(at));  // truncation toward zero
    const __m256d shifter = _mm256_set1_pd(6755399441055744.0);
    const __m256d quotient = _mm256_sub_pd(_mm256_add_pd(_mm256_mul_pd(value, a.inverse), shifter), shifter);
    const __m256d r = _mm256_sub_pd(value, _mm256_mul_pd(quotient, a.span));
    const __m256d wrapped = _mm256_add_pd(r, _mm256_and_pd(_mm256_cmp_pd(r, _mm256_setzero_pd(), _CMP_LT_OQ), a.span));
    return _mm256_add_pd(wrapped, a.first);
}

// C intervals [lo', hi'] of the four instances.
[[gnu::target("avx2"), gnu::always_inline]] inline void sourceIntervals(const QuadAxis& a, int i, __m256d& c0,
                                                                      __m256d& c1) {
    const __m256d start = blockStarts(a, i);
    c0 = _mm256_max_pd(start, a.lo);
    c1 = _mm256_min_pd(_mm256_add_pd(start, a.sizeLess1), a.hi);
}

// D intervals, with C cut to the same length; lanes of all ones where D reaches the region.
[[gnu::target("avx2"), gnu::always_inline]] inline __m256d shiftAndClip(const QuadAxis& a, int i, __m256d& c0,
                                                                      __m256d& c1, __m256d& d0, __m256d& d1) {
    const __m128i words = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(a.steps + i));
    const __m256d step = _mm256_cvtepi32_pd(_mm_cvtepi16_epi32(words));
    d0 = _mm256_add_pd(c0, step);
    d1 = _mm256_add_pd(c1, step);
    const __m256d inside = _mm256_and_pd(_mm256_cmp_pd(d0, a.hi, _CMP_LE_OQ), _mm256_cmp_pd(d1, a.lo, _CMP_GE_OQ));
    const __m256d zero = _mm256_setzero_pd();
    const __m256d cutEnd = _mm256_max_pd(_mm256_sub_pd(d1, a.hi), zero);
    const __m256d cutStart = _mm256_max_pd(_mm256_sub_pd(a.lo, d0), zero);
    c1 = _mm256_sub_pd(c1, cutEnd);
    d1 = _mm256_sub_pd(d1, cutEnd);
    c0 = _mm256_add_pd(c0, cutStart);
    d0 = _mm256_add_pd(d0, cutStart);
    return inside;
}

// Four instances' blocks from their coordinates, each register holding C's four values in its
// low 128 bits and D's in its high 128 bits: row k becomes instance k's blocks as stored.
[[gnu::target("avx2"), gnu::always_inline]] inline void transpose(__m256i x0, __m256i y0, __m256i x1, __m256i y1,
                                                                __m256i rows[4]) {
    const __m256i xy0Low = _mm256_unpacklo_epi32(x0, y0), xy0High = _mm256_unpackhi_epi32(x0, y0);
    const __m256i xy1Low = _mm256_unpacklo_epi32(x1, y1), xy1High = _mm256_unpackhi_epi32(x1, y1);
    rows[0] = _mm256_unpacklo_epi64(xy0Low, xy1Low);
    rows[1] = _mm256_unpackhi_epi64(xy0Low, xy1Low);
    rows[2] = _mm256_unpacklo_epi64(xy0High, xy1High);
    rows[3] = _mm256_unpackhi_epi64(xy0High, xy1High);
}

// C's coordinates in the low 128 bits and D's in the high 128 bits of one register.
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i joined(__m256d c, __m256d d) {
    return _mm256_set_m128i(_mm256_cvttpd_epi32(d), _mm256_cvttpd_epi32(c));
}

template <bool Displaced>
[[gnu::target("avx2")]] int layOut(const AxisTrack& tx, const AxisTrack& ty, int begin, int end,
                                  InstanceBlocks* out, int& next) {
    const QuadAxis ax = quadAxisOf(tx);
    const QuadAxis ay = quadAxisOf(ty);
    int filled = 0;
    int i = begin;
    for (; i + 4 <= end; i += 4) {
        __m256d cx0, cx1, cy0, cy1;
        sourceIntervals(ax, i, cx0, cx1);
        sourceIntervals(ay, i, cy0, cy1);
        __m256d dx0 = cx0, dx1 = cx1, dy0 = cy0, dy1 = cy1;
        int kept = 0xF;
        if constexpr (Displaced) {
            const __m256d inX = shiftAndClip(ax, i, cx0, cx1, dx0, dx1);
            const __m256d inY = shiftAndClip(ay, i, cy0, cy1, dy0, dy1);
            kept = _mm256_movemask_pd(_mm256_and_pd(inX, inY));
        }
        __m256i rows[4];
        transpose(joined(cx0, dx0), joined(cy0, dy0), joined(cx1, dx1), joined(cy1, dy1), rows);
        // Each instance goes to the next free place and is kept by moving past it; a dropped one
        // is overwritten by the next.
        for (int k = 0; k < 4; ++k) {
            if constexpr (Displaced) {
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + filled), rows[k]);
            } else {
                _mm_storeu_si128(reinterpret_cast<__m128i*>(&out[filled].c), _mm256_castsi256_si128(rows[k]));
            }
            filled += (kept >> k) & 1;
        }
    }
    next = i;
    return filled;
}

// One axis of eight instances in 32-bit integer lanes. Only the drift sum is formed in doubles
// (as every walk forms it). The wrap takes its quotient as the floor of value * (1 / span) in
// floats: the value is exact in a float, and the two roundings put the product less than
// |value / span| * 2^-23 from value / span, which is below 1 / span while |value| < 2^23
// (fitsIntegerLanes). The product thus never reaches the next whole number above the true
// quotient, and falls below the quotient only when the value is a multiple of the span: the floor
// is the true quotient or one less, and one correction makes the remainder exact.
struct EightAxis {
    const float* phases;
    const std::int16_t* steps;
    __m256d position;
    __m256 inverse;
    __m256i first, span, lo, hi, sizeLess1;
};

[[gnu::target("avx2"), gnu::always_inline]] inline EightAxis eightAxisOf(const AxisTrack& t) {
    return EightAxis{t.phases.data(),
                     t.steps.data(),
                     _mm256_set1_pd(t.position),
                     _mm256_set1_ps(1.0f / static_cast<float>(t.span)),
                     _mm256_set1_epi32(t.first),
                     _mm256_set1_epi32(t.span),
                     _mm256_set1_epi32(t.lo),
                     _mm256_set1_epi32(t.hi),
                     _mm256_set1_epi32(t.size - 1)};
}

// Block starts wrapIndex(trunc(phase + position), span) + first of instances i .. i + 7.
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i blockStarts(const EightAxis& a, int i) {
    const __m256 phases = _mm256_loadu_ps(a.phases + i);
    const __m256d low = _mm256_add_pd(_mm256_cvtps_pd(_mm256_castps256_ps128(phases)), a.position);
    const __m256d high = _mm256_add_pd(_mm256_cvtps_pd(_mm256_extractf128_ps(phases, 1)), a.position);
    const __m256i value =
        _mm256_set_m128i(_mm256_cvttpd_epi32(high), _mm256_cvttpd_epi32(low));  // toward zero
    const __m256i quotient =
        _mm256_cvttps_epi32(_mm256_floor_ps(_mm256_mul_ps(_mm256_cvtepi32_ps(value), a.inverse)));
    const __m256i r = _mm256_sub_epi32(value, _mm256_mullo_epi32(quotient, a.span));  // 0 .. 2 span - 1
    const __m256i wrapped = _mm256_sub_epi32(r, _mm256_andnot_si256(_mm256_cmpgt_epi32(a.span, r), a.span));
    return _mm256_add_epi32(wrapped, a.first);
}

[[gnu::target("avx2"), gnu::always_inline]] inline void sourceIntervals(const EightAxis& a, int i,
                                                                        __m256i& c0, __m256i& c1) {
    const __m256i start = blockStarts(a, i);
    c0 = _mm256_max_epi32(start, a.lo);
    c1 = _mm256_min_epi32(_mm256_add_epi32(start, a.sizeLess1), a.hi);
}

// D intervals, with C cut to the same length; lanes of all ones where D reaches the region.
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i shiftAndClip(const EightAxis& a, int i,
                                                                        __m256i& c0, __m256i& c1, __m256i& d0,
                                                                        __m256i& d1) {
    const __m256i step =
        _mm256_cvtepi16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a.steps + i)));
    d0 = _mm256_add_epi32(c0, step);
    d1 = _mm256_add_epi32(c1, step);
    const __m256i outside = _mm256_or_si256(_mm256_cmpgt_epi32(d0, a.hi), _mm256_cmpgt_epi32(a.lo, d1));
    const __m256i zero = _mm256_setzero_si256();
    const __m256i cutEnd = _mm256_max_epi32(_mm256_sub_epi32(d1, a.hi), zero);
    const __m256i cutStart = _mm256_max_epi32(_mm256_sub_epi32(a.lo, d0), zero);
    c1 = _mm256_sub_epi32(c1, cutEnd);
    d1 = _mm256_sub_epi32(d1, cutEnd);
    c0 = _mm256_add_epi32(c0, cutStart);
    d0 = _mm256_add_epi32(d0, cutStart);
    return outside;
}

// Instances k and k + 4 of four coordinate registers (x0, y0, x1, y1 of eight instances each):
// rect[k] holds instance k's rectangle in its low 128 bits and instance k + 4's in its high ones.
[[gnu::target("avx2"), gnu::always_inline]] inline void transposeRects(__m256i x0, __m256i y0, __m256i x1,
                                                                       __m256i y1, __m256i rect[4]) {
    const __m256i xy0Low = _mm256_unpacklo_epi32(x0, y0), xy0High = _mm256_unpackhi_epi32(x0, y0);
    const __m256i xy1Low = _mm256_unpacklo_epi32(x1, y1), xy1High = _mm256_unpackhi_epi32(x1, y1);
    rect[0] = _mm256_unpacklo_epi64(xy0Low, xy1Low);
    rect[1] = _mm256_unpackhi_epi64(xy0Low, xy1Low);
    rect[2] = _mm256_unpacklo_epi64(xy0High, xy1High);
    rect[3] = _mm256_unpackhi_epi64(xy0High, xy1High);
}

template <bool Displaced>
[[gnu::target("avx2")]] int layOutEight(const AxisTrack& tx, const AxisTrack& ty, int begin, int end,
                                        InstanceBlocks* out, int& next) {
    const EightAxis ax = eightAxisOf(tx);
    const EightAxis ay = eightAxisOf(ty);
    int filled = 0;
    int i = begin;
    for (; i + 8 <= end; i += 8) {
        __m256i cx0, cx1, cy0, cy1;
        sourceIntervals(ax, i, cx0, cx1);
        sourceIntervals(ay, i, cy0, cy1);
        __m256i c[4];
        if constexpr (Displaced) {
            __m256i dx0, dx1, dy0, dy1;
            const __m256i outX = shiftAndClip(ax, i, cx0, cx1, dx0, dx1);
            const __m256i outY = shiftAndClip(ay, i, cy0, cy1, dy0, dy1);
            const unsigned dropped =
                static_cast<unsigned>(_mm256_movemask_ps(_mm256_castsi256_ps(_mm256_or_si256(outX, outY))));
            // Bit k + 5 set where instance k is kept: the step in bytes past its stored blocks.
            const unsigned keptSteps = (~dropped & 0xFFu) * sizeof(InstanceBlocks);
            __m256i d[4];
            transposeRects(cx0, cy0, cx1, cy1, c);
            transposeRects(dx0, dy0, dx1, dy1, d);
            // Each instance goes to the next free place and is kept by moving past it; a dropped one
            // is overwritten by the next.
            unsigned char* at = reinterpret_cast<unsigned char*>(out + filled);
            for (int k = 0; k < 4; ++k) {
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(at),
                                    _mm256_permute2x128_si256(c[k], d[k], 0x20));
                at += (keptSteps >> k) & sizeof(InstanceBlocks);
            }
            for (int k = 0; k < 4; ++k) {
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(at),
                                    _mm256_permute2x128_si256(c[k], d[k], 0x31));
                at += (keptSteps >> (k + 4)) & sizeof(InstanceBlocks);
            }
            filled = static_cast<int>((at - reinterpret_cast<unsigned char*>(out)) / sizeof(InstanceBlocks));
        } else {
            transposeRects(cx0, cy0, cx1, cy1, c);
            for (int k = 0; k < 4; ++k)
                _mm_storeu_si128(reinterpret_cast<__m128i*>(&out[filled + k].c),
                                 _mm256_castsi256_si128(c[k]));
            for (int k = 0; k < 4; ++k)
                _mm_storeu_si128(reinterpret_cast<__m128i*>(&out[filled + 4 + k].c),
                                 _mm256_extracti128_si256(c[k], 1));
            filled += 8;
        }
    }
    next = i;
    return filled;
}

}  // namespace

int layOutQuads(const AxisTrack& tx, const AxisTrack& ty, bool displaced, int begin, int end, InstanceBlocks* out,
                int& next) {
    return displaced ? layOut<true>(tx, ty, begin, end, out, next) : layOut<false>(tx, ty, begin, end, out, next);
}

int layOutEights(const AxisTrack& tx, const AxisTrack& ty, bool displaced, int begin, int end,
                 InstanceBlocks* out, int& next) {
    return displaced ? layOutEight<true>(tx, ty, begin, end, out, next)
                     : layOutEight<false>(tx, ty, begin, end, out, next);
}

#else

int layOutQuads(const AxisTrack&, const AxisTrack&, bool, int begin, int, InstanceBlocks*, int& next) {
    next = begin;
    return 0;
}

int layOutEights(const AxisTrack&, const AxisTrack&, bool, int begin, int, InstanceBlocks*, int& next) {
    next = begin;
    return 0;
}

#endif

}  // namespace instance_layout
