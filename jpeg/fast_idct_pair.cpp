/*
 * Transforms two blocks per call, each with its own coefficients, quantisation table and 64-byte
 * output. On the wide path both blocks travel together through one set of 256-bit registers, block
 * 0 in the low halves and block 1 in the high halves, and are separated again only when stored.
 * Otherwise each goes through fastInverseDct in turn. The wide arithmetic repeats the 128-bit
 * steps in the same order, so the choice of path does not alter the samples.
 */
#include "jpeg/fast_idct_pair.h"

#include "jpeg/fast_idct.h"
#include "shared/processor_lanes.h"

#if defined(TAVRELLE_WIDE_LANES)
#include <immintrin.h>
#endif

namespace {

void runSingle(const std::int16_t* coefficients, const std::int16_t* scaledQuant, std::uint8_t* samples) {
    // fastInverseDct takes row addresses; here the rows lie back to back, 8 bytes apart.
    std::uint8_t* const rows[8] = {samples,      samples + 8,  samples + 16, samples + 24,
                                   samples + 32, samples + 40, samples + 48, samples + 56};
    fastInverseDct(coefficients, scaledQuant, rows);
}

#if defined(TAVRELLE_WIDE_LANES)

// The same constants and butterfly as the 128-bit transform; every 256-bit operation below
// works inside each 128-bit half, so the two halves are two independent transforms.
using namespace fast_idct_constants;

// The target attribute allows AVX2 instructions in this function alone, without enabling them for
// the rest of the file. The functions that call it carry the same attribute, which lets it be
// inlined into them.
[[gnu::target("avx2")]] inline __m256i mulK(__m256i x, __m256i k) {
    return _mm256_mulhi_epi16(_mm256_slli_epi16(x, 2), k);
}

[[gnu::target("avx2")]] inline void butterfly(__m256i x[8]) {
    const __m256i c1 = _mm256_set1_epi16(k1);
    const __m256i c2 = _mm256_set1_epi16(k2);
    const __m256i c3 = _mm256_set1_epi16(k3);
    const __m256i c4 = _mm256_set1_epi16(k4);

    const __m256i t10 = _mm256_add_epi16(x[0], x[4]);
    const __m256i t11 = _mm256_sub_epi16(x[0], x[4]);
    const __m256i t13 = _mm256_add_epi16(x[2], x[6]);
    // Any change to the order of multiplying, truncating and wrapping here must match the
    // butterfly in fast_idct.cpp, or the two paths would differ in low bits.
    const __m256i t12 = _mm256_sub_epi16(mulK(_mm256_sub_epi16(x[2], x[6]), c1), t13);
    const __m256i e0 = _mm256_add_epi16(t10, t13);
    const __m256i e3 = _mm256_sub_epi16(t10, t13);
    const __m256i e1 = _mm256_add_epi16(t11, t12);
    const __m256i e2 = _mm256_sub_epi16(t11, t12);

    const __m256i z13 = _mm256_add_epi16(x[5], x[3]);
    const __m256i z10 = _mm256_sub_epi16(x[5], x[3]);
    const __m256i z11 = _mm256_add_epi16(x[1], x[7]);
    const __m256i z12 = _mm256_sub_epi16(x[1], x[7]);
    const __m256i o7 = _mm256_add_epi16(z11, z13);
    const __m256i o11 = mulK(_mm256_sub_epi16(z11, z13), c1);
    const __m256i o10 = _mm256_add_epi16(mulK(z10, c4), mulK(z12, c2));
    const __m256i o12 = _mm256_add_epi16(mulK(z10, c2), mulK(z12, c3));
    const __m256i o6 = _mm256_sub_epi16(o12, o7);
    const __m256i o5 = _mm256_sub_epi16(o11, o6);
    const __m256i o4 = _mm256_add_epi16(o10, o5);

    // Results replace the inputs, which are all held in temporaries by this point.
    x[0] = _mm256_add_epi16(e0, o7);
    x[7] = _mm256_sub_epi16(e0, o7);
    x[1] = _mm256_add_epi16(e1, o6);
    x[6] = _mm256_sub_epi16(e1, o6);
    x[2] = _mm256_add_epi16(e2, o5);
    x[5] = _mm256_sub_epi16(e2, o5);
    // As in the narrower form, index 4 takes the sum and index 3 the difference.
    x[4] = _mm256_add_epi16(e3, o4);
    x[3] = _mm256_sub_epi16(e3, o4);
}

[[gnu::target("avx2")]] inline void transpose(__m256i r[8]) {
    // The unpack instructions never cross the middle of a register, so this is two separate 8 by 8
    // transposes, not one of 16 columns. That keeps the blocks apart without any permute.
    const __m256i a0 = _mm256_unpacklo_epi16(r[0], r[1]);
    const __m256i a1 = _mm256_unpackhi_epi16(r[0], r[1]);
    const __m256i a2 = _mm256_unpacklo_epi16(r[2], r[3]);
    const __m256i a3 = _mm256_unpackhi_epi16(r[2], r[3]);
    const __m256i a4 = _mm256_unpacklo_epi16(r[4], r[5]);
    const __m256i a5 = _mm256_unpackhi_epi16(r[4], r[5]);
    const __m256i a6 = _mm256_unpacklo_epi16(r[6], r[7]);
    const __m256i a7 = _mm256_unpackhi_epi16(r[6], r[7]);
    const __m256i b0 = _mm256_unpacklo_epi32(a0, a2);
    const __m256i b1 = _mm256_unpackhi_epi32(a0, a2);
    const __m256i b2 = _mm256_unpacklo_epi32(a1, a3);
    const __m256i b3 = _mm256_unpackhi_epi32(a1, a3);
    const __m256i b4 = _mm256_unpacklo_epi32(a4, a6);
    const __m256i b5 = _mm256_unpackhi_epi32(a4, a6);
    const __m256i b6 = _mm256_unpacklo_epi32(a5, a7);
    const __m256i b7 = _mm256_unpackhi_epi32(a5, a7);
    r[0] = _mm256_unpacklo_epi64(b0, b4);
    r[1] = _mm256_unpackhi_epi64(b0, b4);
    r[2] = _mm256_unpacklo_epi64(b1, b5);
    r[3] = _mm256_unpackhi_epi64(b1, b5);
    r[4] = _mm256_unpacklo_epi64(b2, b6);
    r[5] = _mm256_unpackhi_epi64(b2, b6);
    r[6] = _mm256_unpacklo_epi64(b3, b7);
    r[7] = _mm256_unpackhi_epi64(b3, b7);
}

// Row i of block 0 in the low half, row i of block 1 in the high half.
[[gnu::target("avx2")]] inline __m256i loadRows(const std::int16_t* low, const std::int16_t* high) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(low));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(high));
    // The cast leaves the upper half undefined; the insert fills it with the other block's row.
    return _mm256_inserti128_si256(_mm256_castsi128_si256(a), b, 1);
}

[[gnu::target("avx2")]] void transformPairWide(const std::int16_t* c0, const std::int16_t* q0, std::uint8_t* out0,
                                               const std::int16_t* c1, const std::int16_t* q1, std::uint8_t* out1) {
    __m256i r[8];
    for (int i = 0; i < 8; ++i) {
        // Each half is multiplied by its own table, so the two blocks may use different
        // quantisation. The low 16 bits are kept, as in the single-block form.
        r[i] = _mm256_mullo_epi16(loadRows(c0 + i * 8, c1 + i * 8), loadRows(q0 + i * 8, q1 + i * 8));
    }
    butterfly(r);   // down the columns
    transpose(r);
    butterfly(r);   // along the rows
    // Brings the output back to one row per register half, the layout the stores below expect.
    transpose(r);
    const __m256i bias = _mm256_set1_epi16(128);
    for (int i = 0; i < 8; i += 2) {
        // Shifts down by 5 and adds the 128 level offset without rounding, as the single-block
        // output step does.
        const __m256i a = _mm256_adds_epi16(_mm256_srai_epi16(r[i], 5), bias);
        const __m256i b = _mm256_adds_epi16(_mm256_srai_epi16(r[i + 1], 5), bias);
        // Each half: rows i and i + 1 of its block, 16 bytes.
        const __m256i packed = _mm256_packus_epi16(a, b);
        // Sixteen bytes cover two rows: at i = 2 they fill samples 16 to 31. Stepping i by 2 up to
        // 6 therefore fills exactly 64 samples of each block.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out0 + i * 8), _mm256_castsi256_si128(packed));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out1 + i * 8), _mm256_extracti128_si256(packed, 1));
    }
}

#endif

}  // namespace

void fastInverseDctPair(const std::int16_t* coefficients0, const std::int16_t* scaledQuant0, std::uint8_t* samples0,
                        const std::int16_t* coefficients1, const std::int16_t* scaledQuant1, std::uint8_t* samples1,
                        bool wide) {
#if defined(TAVRELLE_WIDE_LANES)
    // Nothing here checks the processor, so the caller may pass wide as true only where AVX2 is
    // available. A build without TAVRELLE_WIDE_LANES ignores the flag.
    if (wide) {
        transformPairWide(coefficients0, scaledQuant0, samples0, coefficients1, scaledQuant1, samples1);
        return;
    }
#else
    (void)wide;
#endif
    // Block 0 is finished, samples included, before block 1 is read.
    runSingle(coefficients0, scaledQuant0, samples0);
    runSingle(coefficients1, scaledQuant1, samples1);
}
