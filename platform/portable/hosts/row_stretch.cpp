#include "platform/portable/hosts/row_stretch.h"

#include <cstring>
#include <new>

#include "shared/processor_lanes.h"

#if defined(TAVRELLE_WIDE_LANES)
#include <immintrin.h>
#endif

namespace portable {

namespace {

template <int Bytes>
void stretchFrom(const std::uint8_t* pixels, const RowSampling& sampling, int from, std::uint8_t* out) {
    const int* const columns = sampling.columns;
    const int count = sampling.count;
    for (int i = from; i < count; ++i)
        std::memcpy(out + static_cast<std::ptrdiff_t>(i) * Bytes, pixels + static_cast<std::ptrdiff_t>(columns[i]) * Bytes,
                    Bytes);
}

#if defined(TAVRELLE_WIDE_LANES)

// Eight output pixels show at most eight neighbouring source pixels when the row is not shrunk:
// those are loaded at once and each lane takes the one its column names. The leading eights
// that can do so run without a check; the others are checked one by one: near the row's end
// only the pixels that are there are read, and a shrunk eight, reaching further, gathers its
// pixels one by one.
[[gnu::target("avx2")]] void stretch32Wide(const std::uint8_t* pixels, const RowSampling& sampling, std::uint8_t* out) {
    const int* const columns = sampling.columns;
    const int* const lanes = sampling.lanes;
    const int count = sampling.count, readable = sampling.readable, near = sampling.nearEights * 8;
    int i = 0;
    for (; i < near; i += 8) {
        const __m256i from = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pixels + static_cast<std::ptrdiff_t>(columns[i]) * 4));
        const __m256i spread = _mm256_permutevar8x32_epi32(from, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(lanes + i)));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + static_cast<std::ptrdiff_t>(i) * 4), spread);
    }
    const __m256i index = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    for (; i + 8 <= count; i += 8) {
        const int first = columns[i];
        const __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(columns + i));
        __m256i spread;
        if (columns[i + 7] - first < 8) {
            const auto* at = reinterpret_cast<const int*>(pixels + static_cast<std::ptrdiff_t>(first) * 4);
            const __m256i there = _mm256_cmpgt_epi32(_mm256_set1_epi32(readable - first), index);
            spread = _mm256_permutevar8x32_epi32(_mm256_maskload_epi32(at, there),
                                                 _mm256_sub_epi32(c, _mm256_set1_epi32(first)));
        } else {
            spread = _mm256_i32gather_epi32(reinterpret_cast<const int*>(pixels), c, 4);
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + static_cast<std::ptrdiff_t>(i) * 4), spread);
    }
    stretchFrom<4>(pixels, sampling, i, out);
}

// The same for 16-bit pixels: eight neighbours widened to 32-bit lanes, spread, narrowed back.
// The other eights are taken pixel by pixel.
[[gnu::target("avx2")]] void stretch16Wide(const std::uint8_t* pixels, const RowSampling& sampling, std::uint8_t* out) {
    const int* const columns = sampling.columns;
    const int* const lanes = sampling.lanes;
    const int near = sampling.nearEights * 8;
    int i = 0;
    for (; i < near; i += 8) {
        const __m256i from = _mm256_cvtepu16_epi32(
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + static_cast<std::ptrdiff_t>(columns[i]) * 2)));
        const __m256i spread = _mm256_permutevar8x32_epi32(from, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(lanes + i)));
        // Each 128-bit half packs its four lanes twice; the first copy of each half is kept.
        const __m256i packed = _mm256_permute4x64_epi64(_mm256_packus_epi32(spread, spread), 0x08);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + static_cast<std::ptrdiff_t>(i) * 2), _mm256_castsi256_si128(packed));
    }
    stretchFrom<2>(pixels, sampling, i, out);
}

#endif

}  // namespace

bool planWideSampling(RowSampling& sampling, std::vector<int>& lanes) {
    const auto count = static_cast<std::size_t>(sampling.count > 0 ? sampling.count : 0);
    try {
        if (lanes.size() < count) lanes.resize(count);
    } catch (const std::bad_alloc&) {
        return false;
    }
    const int* const columns = sampling.columns;
    const int eights = sampling.count / 8;
    int near = eights;
    for (int e = 0; e < eights; ++e) {
        const int first = columns[8 * e];
        for (int k = 0; k < 8; ++k) lanes[static_cast<std::size_t>(8 * e + k)] = columns[8 * e + k] - first;
        if (near == eights && (columns[8 * e + 7] - first >= 8 || first + 8 > sampling.readable)) near = e;
    }
    sampling.lanes = lanes.data();
    sampling.nearEights = near;
    return true;
}

void stretchRow(const std::uint8_t* pixels, const RowSampling& sampling, int bytes, std::uint8_t* out, bool wideLanes) {
#if defined(TAVRELLE_WIDE_LANES)
    if (wideLanes && sampling.lanes && bytes == 4) return stretch32Wide(pixels, sampling, out);
    if (wideLanes && sampling.lanes && bytes == 2) return stretch16Wide(pixels, sampling, out);
#else
    (void)wideLanes;
#endif
    switch (bytes) {
        case 1: return stretchFrom<1>(pixels, sampling, 0, out);
        case 2: return stretchFrom<2>(pixels, sampling, 0, out);
        case 3: return stretchFrom<3>(pixels, sampling, 0, out);
        default: return stretchFrom<4>(pixels, sampling, 0, out);
    }
}

}  // namespace portable
