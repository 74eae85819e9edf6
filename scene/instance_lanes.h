// InstanceLanes: the geometry of one axis for two instances at once, in the two double lanes of
// an SSE2 register. Every value is an integer well inside the 53 bits a double holds exactly, or
// (the drift sum) the very double the scalar walk forms, so the lanes give the scalar results:
//   block start  wrapIndex(trunc(phase + position), span) + first
//   C interval   [max(start, lo), min(start + size - 1, hi)]
//   D interval   C moved by the step and cut at the region's edge (InstanceWalk::shiftAndClip)
#pragma once

#if defined(__SSE2__)

#include <emmintrin.h>

#include <cstdint>

#include "scene/axis_track.h"

class InstanceLanes {
  public:
    explicit InstanceLanes(const AxisTrack& t)
        : phases_(t.phases.data()),
          steps_(t.steps.data()),
          position_(_mm_set1_pd(t.position)),
          first_(_mm_set1_pd(t.first)),
          span_(_mm_set1_pd(t.span)),
          inverse_(_mm_set1_pd(1.0 / t.span)),
          lo_(_mm_set1_pd(t.lo)),
          hi_(_mm_set1_pd(t.hi)),
          sizeLess1_(_mm_set1_pd(t.size - 1)) {}

    // value mod span in [0, span) for integer values of 32 bits. The quotient from the rounded
    // inverse, rounded to the nearest integer, is within half a span of the true one, so the
    // remainder lies within half a span of zero and one addition of span brings it into range.
    [[gnu::always_inline]] __m128d wrap(__m128d value) const {
        const __m128d quotient = roundToInteger(_mm_mul_pd(value, inverse_));
        const __m128d r = _mm_sub_pd(value, _mm_mul_pd(quotient, span_));
        return _mm_add_pd(r, _mm_and_pd(_mm_cmplt_pd(r, _mm_setzero_pd()), span_));
    }

    // Block starts of instances i and i + 1.
    [[gnu::always_inline]] __m128d blockStarts(int i) const {
        const __m128 phases = _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(phases_ + i)));
        const __m128d at = _mm_add_pd(_mm_cvtps_pd(phases), position_);
        return _mm_add_pd(wrap(truncate(at)), first_);
    }

    // C intervals [a, b] of instances i and i + 1.
    [[gnu::always_inline]] void sourceIntervals(int i, __m128d& a, __m128d& b) const {
        const __m128d start = blockStarts(i);
        a = _mm_max_pd(start, lo_);
        b = _mm_min_pd(_mm_add_pd(start, sizeLess1_), hi_);
    }

    // D intervals [da, db] of instances i and i + 1, with C cut to the same length; the mask
    // lanes are all ones where D lies at least partly inside the region.
    [[gnu::always_inline]] __m128d shiftAndClip(int i, __m128d& a, __m128d& b, __m128d& da, __m128d& db) const {
        const __m128d step = stepsOf(i);
        da = _mm_add_pd(a, step);
        db = _mm_add_pd(b, step);
        const __m128d inside = _mm_and_pd(_mm_cmple_pd(da, hi_), _mm_cmpge_pd(db, lo_));
        const __m128d zero = _mm_setzero_pd();
        const __m128d cutEnd = _mm_max_pd(_mm_sub_pd(db, hi_), zero);
        const __m128d cutStart = _mm_max_pd(_mm_sub_pd(lo_, da), zero);
        b = _mm_sub_pd(b, cutEnd);
        db = _mm_sub_pd(db, cutEnd);
        a = _mm_add_pd(a, cutStart);
        da = _mm_add_pd(da, cutStart);
        return inside;
    }

    // Rectangles (x0, y0, x1, y1) of two instances from their intervals on both axes: lane 0 into
    // `first`, lane 1 into `second`.
    [[gnu::always_inline]] static void storeRects(__m128d x0, __m128d y0, __m128d x1, __m128d y1, int* first,
                                                  int* second) {
        const __m128i low = _mm_unpacklo_epi32(_mm_cvttpd_epi32(x0), _mm_cvttpd_epi32(y0));
        const __m128i high = _mm_unpacklo_epi32(_mm_cvttpd_epi32(x1), _mm_cvttpd_epi32(y1));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(first), _mm_unpacklo_epi64(low, high));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(second), _mm_unpackhi_epi64(low, high));
    }

  private:
    // Rounding to the nearest integer of values below 2^51: adding 1.5 * 2^52 leaves no fraction
    // bits, and subtracting it again gives the rounded value exactly.
    [[gnu::always_inline]] static __m128d roundToInteger(__m128d v) {
        const __m128d shifter = _mm_set1_pd(6755399441055744.0);
        return _mm_sub_pd(_mm_add_pd(v, shifter), shifter);
    }
    // Truncation toward zero of values inside the 32-bit range, as the scalar cast does.
    [[gnu::always_inline]] static __m128d truncate(__m128d v) { return _mm_cvtepi32_pd(_mm_cvttpd_epi32(v)); }

    // Steps of instances i and i + 1, sign-extended.
    [[gnu::always_inline]] __m128d stepsOf(int i) const {
        std::int32_t pair;
        __builtin_memcpy(&pair, steps_ + i, sizeof pair);
        const __m128i words = _mm_cvtsi32_si128(pair);
        return _mm_cvtepi32_pd(_mm_srai_epi32(_mm_unpacklo_epi16(words, words), 16));
    }

    const float* phases_;
    const std::int16_t* steps_;
    __m128d position_;
    __m128d first_;
    __m128d span_;
    __m128d inverse_;
    __m128d lo_;
    __m128d hi_;
    __m128d sizeLess1_;
};

#endif
