/*
 * Dequantises a block and transforms it, columns first and then rows, into eight separately
 * addressed output rows. The scalar form gathers one column at a time through a workspace; the
 * SSE2 form runs eight transforms side by side and transposes between the passes. Both must wrap,
 * truncate and limit at the same steps to agree bit for bit, so a change to one butterfly or to
 * the output step has to be made in the other too. Without SSE2, fastInverseDct is the scalar
 * form.
 */
#include "jpeg/fast_idct.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

using namespace fast_idct_constants;

// Goes through unsigned to keep the low 16 bits, as a packed 16-bit lane does.
inline std::int16_t wrap(std::int32_t v) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<std::uint32_t>(v)));
}
inline std::int16_t add(std::int16_t a, std::int16_t b) { return wrap(a + b); }
inline std::int16_t sub(std::int16_t a, std::int16_t b) { return wrap(a - b); }
// k is scaled by 16384 and x by 4, so dropping 16 bits removes both: mul(100, k1) is (400 * 23170)
// >> 16 = 141. The product is rounded down, and x * 4 wraps once x leaves -8192 to 8191, matching
// the lane shift in mulK.
inline std::int16_t mul(std::int16_t x, std::int16_t k) {
    const std::int32_t scaled = wrap(x * 4);
    return static_cast<std::int16_t>((scaled * k) >> 16);
}

// One 8-point pass; x and y may not alias.
void butterfly(const std::int16_t x[8], std::int16_t y[8]) {
    const std::int16_t t10 = add(x[0], x[4]);
    const std::int16_t t11 = sub(x[0], x[4]);
    const std::int16_t t13 = add(x[2], x[6]);
    // The even half: t12 has t13 subtracted after the multiplication, so e1 and e2 need no further
    // product.
    const std::int16_t t12 = sub(mul(sub(x[2], x[6]), k1), t13);
    const std::int16_t e0 = add(t10, t13);
    const std::int16_t e3 = sub(t10, t13);
    const std::int16_t e1 = add(t11, t12);
    const std::int16_t e2 = sub(t11, t12);

    const std::int16_t z13 = add(x[5], x[3]);
    const std::int16_t z10 = sub(x[5], x[3]);
    const std::int16_t z11 = add(x[1], x[7]);
    const std::int16_t z12 = sub(x[1], x[7]);
    const std::int16_t o7 = add(z11, z13);
    const std::int16_t o11 = mul(sub(z11, z13), k1);
    // Each rotated term is the sum of two separately truncated products. Combining them before the
    // shift would change low bits and break agreement with the packed forms.
    const std::int16_t o10 = add(mul(z10, k4), mul(z12, k2));
    const std::int16_t o12 = add(mul(z10, k2), mul(z12, k3));
    // These three build on each other, o6 from o7, o5 from o6 and o4 from o5, so their order is
    // fixed.
    const std::int16_t o6 = sub(o12, o7);
    const std::int16_t o5 = sub(o11, o6);
    const std::int16_t o4 = add(o10, o5);

    y[0] = add(e0, o7);
    y[7] = sub(e0, o7);
    y[1] = add(e1, o6);
    y[6] = sub(e1, o6);
    y[2] = add(e2, o5);
    y[5] = sub(e2, o5);
    // This pair is the other way round from the rest: the sum goes to index 4 and the difference
    // to index 3.
    y[4] = add(e3, o4);
    y[3] = sub(e3, o4);
}

inline std::uint8_t outputSample(std::int16_t y) {
    // The arithmetic shift rounds down, so y = -1 gives 127 and y = 100 gives 131.
    std::int32_t v = (y >> 5) + 128;
    if (v > 32767) {
        v = 32767;
    }
    return static_cast<std::uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
}

#if defined(__SSE2__)

// The shift drops high bits and mulhi keeps the upper half of the signed product, which is what
// the scalar mul does in each lane.
inline __m128i mulK(__m128i x, __m128i k) {
    return _mm_mulhi_epi16(_mm_slli_epi16(x, 2), k);
}

// The butterfly on eight lanes at once: x[i] holds input i of eight independent transforms.
inline void butterfly8(__m128i x[8]) {
    const __m128i c1 = _mm_set1_epi16(k1);
    const __m128i c2 = _mm_set1_epi16(k2);
    const __m128i c3 = _mm_set1_epi16(k3);
    const __m128i c4 = _mm_set1_epi16(k4);

    const __m128i t10 = _mm_add_epi16(x[0], x[4]);
    const __m128i t11 = _mm_sub_epi16(x[0], x[4]);
    const __m128i t13 = _mm_add_epi16(x[2], x[6]);
    const __m128i t12 = _mm_sub_epi16(mulK(_mm_sub_epi16(x[2], x[6]), c1), t13);
    const __m128i e0 = _mm_add_epi16(t10, t13);
    const __m128i e3 = _mm_sub_epi16(t10, t13);
    const __m128i e1 = _mm_add_epi16(t11, t12);
    const __m128i e2 = _mm_sub_epi16(t11, t12);

    const __m128i z13 = _mm_add_epi16(x[5], x[3]);
    const __m128i z10 = _mm_sub_epi16(x[5], x[3]);
    const __m128i z11 = _mm_add_epi16(x[1], x[7]);
    const __m128i z12 = _mm_sub_epi16(x[1], x[7]);
    const __m128i o7 = _mm_add_epi16(z11, z13);
    const __m128i o11 = mulK(_mm_sub_epi16(z11, z13), c1);
    const __m128i o10 = _mm_add_epi16(mulK(z10, c4), mulK(z12, c2));
    const __m128i o12 = _mm_add_epi16(mulK(z10, c2), mulK(z12, c3));
    const __m128i o6 = _mm_sub_epi16(o12, o7);
    const __m128i o5 = _mm_sub_epi16(o11, o6);
    const __m128i o4 = _mm_add_epi16(o10, o5);

    // Every input has been read into temporaries by now, so the results can overwrite x.
    x[0] = _mm_add_epi16(e0, o7);
    x[7] = _mm_sub_epi16(e0, o7);
    x[1] = _mm_add_epi16(e1, o6);
    x[6] = _mm_sub_epi16(e1, o6);
    x[2] = _mm_add_epi16(e2, o5);
    x[5] = _mm_sub_epi16(e2, o5);
    x[4] = _mm_add_epi16(e3, o4);
    x[3] = _mm_sub_epi16(e3, o4);
}

inline void transpose8(__m128i r[8]) {
    // Interleaves in steps of 16, 32 and 64 bits. a0 starts r[0][0], r[1][0]; b0 holds lanes 0 and
    // 1 of rows 0 to 3; joining its low half with that of b4 gives lane 0 of all eight rows.
    const __m128i a0 = _mm_unpacklo_epi16(r[0], r[1]);
    const __m128i a1 = _mm_unpackhi_epi16(r[0], r[1]);
    const __m128i a2 = _mm_unpacklo_epi16(r[2], r[3]);
    const __m128i a3 = _mm_unpackhi_epi16(r[2], r[3]);
    const __m128i a4 = _mm_unpacklo_epi16(r[4], r[5]);
    const __m128i a5 = _mm_unpackhi_epi16(r[4], r[5]);
    const __m128i a6 = _mm_unpacklo_epi16(r[6], r[7]);
    const __m128i a7 = _mm_unpackhi_epi16(r[6], r[7]);
    const __m128i b0 = _mm_unpacklo_epi32(a0, a2);
    const __m128i b1 = _mm_unpackhi_epi32(a0, a2);
    const __m128i b2 = _mm_unpacklo_epi32(a1, a3);
    const __m128i b3 = _mm_unpackhi_epi32(a1, a3);
    const __m128i b4 = _mm_unpacklo_epi32(a4, a6);
    const __m128i b5 = _mm_unpackhi_epi32(a4, a6);
    const __m128i b6 = _mm_unpacklo_epi32(a5, a7);
    const __m128i b7 = _mm_unpackhi_epi32(a5, a7);
    r[0] = _mm_unpacklo_epi64(b0, b4);
    r[1] = _mm_unpackhi_epi64(b0, b4);
    r[2] = _mm_unpacklo_epi64(b1, b5);
    r[3] = _mm_unpackhi_epi64(b1, b5);
    r[4] = _mm_unpacklo_epi64(b2, b6);
    r[5] = _mm_unpackhi_epi64(b2, b6);
    r[6] = _mm_unpacklo_epi64(b3, b7);
    r[7] = _mm_unpackhi_epi64(b3, b7);
}

#endif

}  // namespace

std::uint8_t fastDcOnlySample(std::int16_t dc, std::int16_t scaledQuant) {
    // The product wraps to 16 bits as in the full transform. A DC of 10 with a factor of 16 gives
    // 160, and 160 >> 5 = 5 makes the sample 133.
    return outputSample(wrap(dc * scaledQuant));
}

void fastInverseDctScalar(const std::int16_t* coefficients, const std::int16_t* scaledQuant, std::uint8_t* const rows[8]) {
    std::int16_t workspace[64];
    std::int16_t x[8];
    std::int16_t y[8];
    for (int column = 0; column < 8; ++column) {
        for (int i = 0; i < 8; ++i) {
            // Gathers one column and dequantises it in the same step; the product wraps like
            // _mm_mullo_epi16.
            x[i] = wrap(coefficients[i * 8 + column] * scaledQuant[i * 8 + column]);
        }
        butterfly(x, y);
        for (int i = 0; i < 8; ++i) {
            workspace[i * 8 + column] = y[i];
        }
    }
    for (int row = 0; row < 8; ++row) {
        // A workspace row is already contiguous, so it needs no gathering.
        butterfly(workspace + row * 8, y);
        for (int i = 0; i < 8; ++i) {
            rows[row][i] = outputSample(y[i]);
        }
    }
}

#if defined(__SSE2__)

void fastInverseDct(const std::int16_t* coefficients, const std::int16_t* scaledQuant, std::uint8_t* const rows[8]) {
    __m128i r[8];
    for (int i = 0; i < 8; ++i) {
        // Unaligned loads, so neither table has to sit on a 16-byte boundary.
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(coefficients + i * 8));
        const __m128i q = _mm_loadu_si128(reinterpret_cast<const __m128i*>(scaledQuant + i * 8));
        r[i] = _mm_mullo_epi16(c, q);
    }
    butterfly8(r);   // down the columns: lane j of r[i] is row i, column j
    transpose8(r);   // r[j] now holds column j of every row
    butterfly8(r);   // along the rows: lane i of r[j] is output row i, column j
    // The second pass leaves output columns in the registers; this turns them back into rows for
    // storing.
    transpose8(r);
    const __m128i bias = _mm_set1_epi16(128);
    for (int i = 0; i < 8; i += 2) {
        const __m128i a = _mm_adds_epi16(_mm_srai_epi16(r[i], 5), bias);
        const __m128i b = _mm_adds_epi16(_mm_srai_epi16(r[i + 1], 5), bias);
        // Packing limits each lane to 0 to 255 and puts row i in the low 8 bytes, row i + 1 in the
        // high 8.
        const __m128i packed = _mm_packus_epi16(a, b);
        // Writes exactly 8 bytes, so nothing beyond a row's eight samples is touched.
        _mm_storel_epi64(reinterpret_cast<__m128i*>(rows[i]), packed);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(rows[i + 1]), _mm_srli_si128(packed, 8));
    }
}

bool fastInverseDctUsesSimd() {
    return true;
}

#else

void fastInverseDct(const std::int16_t* coefficients, const std::int16_t* scaledQuant, std::uint8_t* const rows[8]) {
    fastInverseDctScalar(coefficients, scaledQuant, rows);
}

bool fastInverseDctUsesSimd() {
    return false;
}

#endif
