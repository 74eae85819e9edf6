#include "jpeg/output_layout.h"

#include "shared/processor_lanes.h"
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(TAVRELLE_WIDE_LANES)
#include <immintrin.h>
#endif

namespace {

void formGrey(const std::uint8_t* samples, int mcus, int r, std::uint8_t* row) {
    for (int m = 0; m < mcus; ++m) {
        const std::uint8_t* y = samples + m * 64 + r * 8;
        for (int j = 0; j < 8; ++j) {
            row[m * 8 + j] = y[j];
        }
    }
}

// The colour offsets of one chroma sample pair: red, green and blue are Y plus these, limited.
struct ChromaOffsets {
    std::int16_t red[16];
    std::int16_t green[16];
    std::int16_t blue[16];
};

#if defined(__SSE2__)

// The weights in 16-bit lanes: each one a multiple of 65536, added as whole values of the sample,
// and a 16-bit rest (91882 = 65536 + 26346, 116130 = 2 x 65536 - 14942, -46802 = -65536 + 18734).
// Products with the rests give the same integers as the tables.
constexpr std::int16_t crToRedRest = colour_weights::crToRed - 65536;
constexpr std::int16_t cbToBlueRest = colour_weights::cbToBlue - 2 * 65536;
constexpr std::int16_t crToGreenRest = colour_weights::crToGreen + 65536;
constexpr std::int16_t cbToGreenWeight = colour_weights::cbToGreen;
static_assert(crToRedRest == 26346 && cbToBlueRest == -14942 && crToGreenRest == 18734);

// (pairs of 16-bit a, b) x (ka, kb) + bias, arithmetic shift by 16, for 8 lanes.
inline __m128i weightedSum(__m128i a, __m128i b, std::int16_t ka, std::int16_t kb, std::int32_t bias) {
    const __m128i k = _mm_set1_epi32(static_cast<std::int32_t>(static_cast<std::uint16_t>(ka)) |
                                     static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint16_t>(kb)) << 16));
    const __m128i low = _mm_srai_epi32(_mm_add_epi32(_mm_madd_epi16(_mm_unpacklo_epi16(a, b), k), _mm_set1_epi32(bias)), 16);
    const __m128i high = _mm_srai_epi32(_mm_add_epi32(_mm_madd_epi16(_mm_unpackhi_epi16(a, b), k), _mm_set1_epi32(bias)), 16);
    return _mm_packs_epi32(low, high);
}

#endif

#if defined(__SSE2__)

// The table values for 8 chroma pairs in 16-bit lanes, through the weights' rests.
inline void chromaOffsets8(const std::uint8_t* cb, const std::uint8_t* cr, __m128i& red, __m128i& green, __m128i& blue) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i bias = _mm_set1_epi16(128);
    const __m128i b = _mm_sub_epi16(_mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(cb)), zero), bias);
    const __m128i r = _mm_sub_epi16(_mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(cr)), zero), bias);
    const __m128i two = _mm_set1_epi16(2);
    red = _mm_add_epi16(r, weightedSum(r, two, crToRedRest, 16384, 0));
    blue = _mm_add_epi16(_mm_add_epi16(b, b), weightedSum(b, two, cbToBlueRest, 16384, 0));
    green = _mm_sub_epi16(weightedSum(b, r, cbToGreenWeight, crToGreenRest, colour_weights::half), r);
}

#endif

// The table values for `count` chroma pairs.
inline void chromaOffsets(const ColourTables& t, const std::uint8_t* cb, const std::uint8_t* cr, int count, ChromaOffsets& out) {
#if defined(__SSE2__)
    if (count == 8) {
        __m128i red;
        __m128i green;
        __m128i blue;
        chromaOffsets8(cb, cr, red, green, blue);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out.red), red);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out.green), green);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out.blue), blue);
        return;
    }
#endif
    for (int i = 0; i < count; ++i) {
        out.red[i] = static_cast<std::int16_t>(t.crToRed[cr[i]]);
        out.green[i] = static_cast<std::int16_t>((t.cbToGreen[cb[i]] + t.crToGreen[cr[i]]) >> 16);
        out.blue[i] = static_cast<std::int16_t>(t.cbToBlue[cb[i]]);
    }
}

#if defined(__SSE2__)

// 8 pixels: Y bytes plus 16-bit offsets, saturated to 0-255 (Y + offset stays within 16 bits),
// written as R, G, B, 0.
inline void convert8(const std::uint8_t* y, __m128i red, __m128i green, __m128i blue, std::uint8_t* out) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i luma = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(y)), zero);
    const __m128i r = _mm_packus_epi16(_mm_add_epi16(luma, red), zero);
    const __m128i g = _mm_packus_epi16(_mm_add_epi16(luma, green), zero);
    const __m128i b = _mm_packus_epi16(_mm_add_epi16(luma, blue), zero);
    const __m128i rg = _mm_unpacklo_epi8(r, g);
    const __m128i b0 = _mm_unpacklo_epi8(b, zero);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi16(rg, b0));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16), _mm_unpackhi_epi16(rg, b0));
}

inline __m128i load8(const std::int16_t* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

// Offsets for 8 pixels that share chroma in pairs: entries first..first+3, each twice.
inline __m128i doubled(const std::int16_t* p) {
    const __m128i v = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
    return _mm_unpacklo_epi16(v, v);
}

#endif

// 8 pixels from 8 Y samples and per-pixel offsets (offsets[i]) or paired ones (offsets[i / 2]).
inline void convertSpan(const std::uint8_t* y, const ChromaOffsets& o, int first, bool paired, std::uint8_t* out) {
#if defined(__SSE2__)
    if (paired) {
        convert8(y, doubled(o.red + first), doubled(o.green + first), doubled(o.blue + first), out);
    } else {
        convert8(y, load8(o.red + first), load8(o.green + first), load8(o.blue + first), out);
    }
#else
    for (int j = 0; j < 8; ++j) {
        const int i = first + (paired ? j / 2 : j);
        out[j * 4] = limitToByte(y[j] + o.red[i]);
        out[j * 4 + 1] = limitToByte(y[j] + o.green[i]);
        out[j * 4 + 2] = limitToByte(y[j] + o.blue[i]);
        out[j * 4 + 3] = 0;
    }
#endif
}

void form444(const ColourTables& t, const std::uint8_t* samples, int mcus, int r, std::uint8_t* row) {
    ChromaOffsets offsets;
    for (int m = 0; m < mcus; ++m) {
        const std::uint8_t* mcu = samples + m * 3 * 64;
        chromaOffsets(t, mcu + 64 + r * 8, mcu + 128 + r * 8, 8, offsets);
        convertSpan(mcu + r * 8, offsets, 0, false, row + m * 8 * 4);
    }
}

void form422(const ColourTables& t, const std::uint8_t* samples, int mcus, int r, std::uint8_t* row) {
    ChromaOffsets offsets;
    for (int m = 0; m < mcus; ++m) {
        const std::uint8_t* mcu = samples + m * 4 * 64;
        chromaOffsets(t, mcu + 128 + r * 8, mcu + 192 + r * 8, 8, offsets);
        std::uint8_t* out = row + m * 16 * 4;
        convertSpan(mcu + r * 8, offsets, 0, true, out);
        convertSpan(mcu + 64 + r * 8, offsets, 4, true, out + 32);
    }
}

void form440(const ColourTables& t, const std::uint8_t* samples, int mcus, int r, std::uint8_t* row1, std::uint8_t* row2) {
    const int lumaBlock = r < 8 ? 0 : 1;
    const int lumaRow = r & 7;
    ChromaOffsets offsets;
    for (int m = 0; m < mcus; ++m) {
        const std::uint8_t* mcu = samples + m * 4 * 64;
        const std::uint8_t* y0 = mcu + lumaBlock * 64 + lumaRow * 8;
        chromaOffsets(t, mcu + 128 + (r / 2) * 8, mcu + 192 + (r / 2) * 8, 8, offsets);
        convertSpan(y0, offsets, 0, false, row1 + m * 8 * 4);
        convertSpan(y0 + 8, offsets, 0, false, row2 + m * 8 * 4);
    }
}

void form420(const ColourTables& t, const std::uint8_t* samples, int mcus, int r, std::uint8_t* row1, std::uint8_t* row2) {
    const int lumaPair = r < 8 ? 0 : 2;
    const int lumaRow = r & 7;
    ChromaOffsets offsets;
    for (int m = 0; m < mcus; ++m) {
        const std::uint8_t* mcu = samples + m * 6 * 64;
        chromaOffsets(t, mcu + 256 + (r / 2) * 8, mcu + 320 + (r / 2) * 8, 8, offsets);
        std::uint8_t* out1 = row1 + m * 16 * 4;
        std::uint8_t* out2 = row2 + m * 16 * 4;
        for (int half = 0; half < 2; ++half) {
            const std::uint8_t* y0 = mcu + (lumaPair + half) * 64 + lumaRow * 8;
            convertSpan(y0, offsets, half * 4, true, out1 + half * 32);
            convertSpan(y0 + 8, offsets, half * 4, true, out2 + half * 32);
        }
    }
}

#if defined(TAVRELLE_WIDE_LANES)

// Rows of the layouts whose chroma goes in pairs (2 and 4) on 256-bit lanes: 16 pixels at a
// time, with the same arithmetic as the 8-pixel form.

// The offsets of 8 chroma samples, each twice, for 16 pixels in order.
[[gnu::target("avx2")]] inline __m256i doubledWide(__m128i offsets) {
    return _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_unpacklo_epi16(offsets, offsets)),
                                   _mm_unpackhi_epi16(offsets, offsets), 1);
}

// 16 pixels: Y from row `left` (pixels 0-7) and row `right` (8-15), written as R, G, B, 0.
[[gnu::target("avx2")]] inline void convert16Wide(const std::uint8_t* left, const std::uint8_t* right, __m256i red, __m256i green,
                                                  __m256i blue, std::uint8_t* out) {
    const __m256i zero = _mm256_setzero_si256();
    const __m128i bytes = _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(left)),
                                             _mm_loadl_epi64(reinterpret_cast<const __m128i*>(right)));
    const __m256i luma = _mm256_cvtepu8_epi16(bytes);
    // Each 128-bit half holds 8 pixels from here on: 0-7 in the low half, 8-15 in the high one.
    const __m256i r = _mm256_packus_epi16(_mm256_add_epi16(luma, red), zero);
    const __m256i g = _mm256_packus_epi16(_mm256_add_epi16(luma, green), zero);
    const __m256i b = _mm256_packus_epi16(_mm256_add_epi16(luma, blue), zero);
    const __m256i rg = _mm256_unpacklo_epi8(r, g);
    const __m256i b0 = _mm256_unpacklo_epi8(b, zero);
    const __m256i first = _mm256_unpacklo_epi16(rg, b0);   // pixels 0-3 and 8-11
    const __m256i second = _mm256_unpackhi_epi16(rg, b0);  // pixels 4-7 and 12-15
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), _mm256_permute2x128_si256(first, second, 0x20));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 32), _mm256_permute2x128_si256(first, second, 0x31));
}

// The offsets of the 8 chroma samples at `cb` and `cr` (low half) and the 8 at `cb + step` and
// `cr + step` (high half). Red and blue use the rounding high product with half the rests, which
// gives the tables' integers exactly: (26346 x + 32768) >> 16 = (13173 x + 16384) >> 15, and the
// same for -14942 (both rests are even).
[[gnu::target("avx2")]] inline void chromaOffsets16(const std::uint8_t* cb, const std::uint8_t* cr, int step, __m256i& red,
                                                    __m256i& green, __m256i& blue) {
    const __m256i bias = _mm256_set1_epi16(128);
    const __m128i cbBytes = _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(cb)),
                                               _mm_loadl_epi64(reinterpret_cast<const __m128i*>(cb + step)));
    const __m128i crBytes = _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(cr)),
                                               _mm_loadl_epi64(reinterpret_cast<const __m128i*>(cr + step)));
    const __m256i b = _mm256_sub_epi16(_mm256_cvtepu8_epi16(cbBytes), bias);
    const __m256i r = _mm256_sub_epi16(_mm256_cvtepu8_epi16(crBytes), bias);
    static_assert(crToRedRest % 2 == 0 && cbToBlueRest % 2 == 0);
    red = _mm256_add_epi16(r, _mm256_mulhrs_epi16(r, _mm256_set1_epi16(crToRedRest / 2)));
    blue = _mm256_add_epi16(_mm256_add_epi16(b, b), _mm256_mulhrs_epi16(b, _mm256_set1_epi16(cbToBlueRest / 2)));
    // Green sums two products before its shift: -22554 Cb - 46802 Cr + 32768, with -46802 split
    // into -65536 + 18734 as in the 8-sample form.
    const __m256i k = _mm256_set1_epi32(static_cast<std::int32_t>(static_cast<std::uint16_t>(cbToGreenWeight)) |
                                        static_cast<std::int32_t>(static_cast<std::uint32_t>(crToGreenRest) << 16));
    const __m256i round = _mm256_set1_epi32(colour_weights::half);
    const __m256i low = _mm256_srai_epi32(_mm256_add_epi32(_mm256_madd_epi16(_mm256_unpacklo_epi16(b, r), k), round), 16);
    const __m256i high = _mm256_srai_epi32(_mm256_add_epi32(_mm256_madd_epi16(_mm256_unpackhi_epi16(b, r), k), round), 16);
    green = _mm256_sub_epi16(_mm256_packs_epi32(low, high), r);
}

// Offsets for 16 chroma samples of two MCUs, each used twice: the 16 pixels of the first MCU
// and those of the second.
[[gnu::target("avx2")]] inline void doubledPair(__m256i offsets, __m256i& first, __m256i& second) {
    const __m256i low = _mm256_unpacklo_epi16(offsets, offsets);
    const __m256i high = _mm256_unpackhi_epi16(offsets, offsets);
    first = _mm256_permute2x128_si256(low, high, 0x20);
    second = _mm256_permute2x128_si256(low, high, 0x31);
}

// The 16 x 1 (layout 2) or 16 x 2 (layout 4) pixels of two neighbouring MCUs. mcuBytes is the
// size of one MCU's samples, chromaRow the offset of the chroma row inside the first chroma
// block, luma the offset of the first Y row inside the MCU, lumaRows 1 or 2.
[[gnu::target("avx2")]] inline void formMcuPairWide(const std::uint8_t* mcu, int mcuBytes, int chromaBlock, int chromaRow, int luma,
                                                    int lumaRows, std::uint8_t* out1, std::uint8_t* out2) {
    __m256i red;
    __m256i green;
    __m256i blue;
    chromaOffsets16(mcu + chromaBlock + chromaRow, mcu + chromaBlock + 64 + chromaRow, mcuBytes, red, green, blue);
    __m256i red0, red1, green0, green1, blue0, blue1;
    doubledPair(red, red0, red1);
    doubledPair(green, green0, green1);
    doubledPair(blue, blue0, blue1);
    const std::uint8_t* left0 = mcu + luma;
    const std::uint8_t* left1 = mcu + mcuBytes + luma;
    convert16Wide(left0, left0 + 64, red0, green0, blue0, out1);
    convert16Wide(left1, left1 + 64, red1, green1, blue1, out1 + 64);
    if (lumaRows == 2) {
        convert16Wide(left0 + 8, left0 + 72, red0, green0, blue0, out2);
        convert16Wide(left1 + 8, left1 + 72, red1, green1, blue1, out2 + 64);
    }
}

[[gnu::target("avx2")]] void form422Wide(const std::uint8_t* samples, int mcus, int r, std::uint8_t* row) {
    int m = 0;
    for (; m + 1 < mcus; m += 2) {
        formMcuPairWide(samples + m * 4 * 64, 4 * 64, 128, r * 8, r * 8, 1, row + m * 16 * 4, nullptr);
    }
    for (; m < mcus; ++m) {
        const std::uint8_t* mcu = samples + m * 4 * 64;
        __m128i red;
        __m128i green;
        __m128i blue;
        chromaOffsets8(mcu + 128 + r * 8, mcu + 192 + r * 8, red, green, blue);
        convert16Wide(mcu + r * 8, mcu + 64 + r * 8, doubledWide(red), doubledWide(green), doubledWide(blue), row + m * 16 * 4);
    }
}

[[gnu::target("avx2")]] void form420Wide(const std::uint8_t* samples, int mcus, int r, std::uint8_t* row1, std::uint8_t* row2) {
    const int lumaPair = r < 8 ? 0 : 2;
    const int lumaRow = r & 7;
    const int luma = lumaPair * 64 + lumaRow * 8;
    int m = 0;
    for (; m + 1 < mcus; m += 2) {
        formMcuPairWide(samples + m * 6 * 64, 6 * 64, 256, (r / 2) * 8, luma, 2, row1 + m * 16 * 4, row2 + m * 16 * 4);
    }
    for (; m < mcus; ++m) {
        const std::uint8_t* mcu = samples + m * 6 * 64;
        __m128i red;
        __m128i green;
        __m128i blue;
        chromaOffsets8(mcu + 256 + (r / 2) * 8, mcu + 320 + (r / 2) * 8, red, green, blue);
        const __m256i redWide = doubledWide(red);
        const __m256i greenWide = doubledWide(green);
        const __m256i blueWide = doubledWide(blue);
        const std::uint8_t* left = mcu + luma;
        convert16Wide(left, left + 64, redWide, greenWide, blueWide, row1 + m * 16 * 4);
        convert16Wide(left + 8, left + 72, redWide, greenWide, blueWide, row2 + m * 16 * 4);
    }
}

#endif

}  // namespace

bool chooseOutputLayout(int componentCount, const std::int32_t* hSamp, const std::int32_t* vSamp, OutputLayout& out) {
    if (componentCount == 1) {
        out = {0, 8, 8, 1, 1};
        return true;
    }
    if (hSamp[1] != 1 || vSamp[1] != 1 || hSamp[2] != 1 || vSamp[2] != 1) {
        return false;
    }
    const int h = hSamp[0];
    const int v = vSamp[0];
    if (h == 1 && v == 1) {
        out = {1, 8, 8, 3, 4};
    } else if (h == 2 && v == 1) {
        out = {2, 16, 8, 4, 4};
    } else if (h == 1 && v == 2) {
        out = {3, 8, 16, 4, 4};
    } else if (h == 2 && v == 2) {
        out = {4, 16, 16, 6, 4};
    } else {
        return false;
    }
    return true;
}

int layoutBlockComponent(int layout, int block) {
    static constexpr int lumaBlocks[5] = {1, 1, 2, 2, 4};
    const int luma = lumaBlocks[layout];
    return block < luma ? 0 : block - luma + 1;
}

void formRows(const OutputLayout& layout, const ColourTables& colour, const std::uint8_t* samples, int mcusPerRow,
              int r, std::uint8_t* row1, std::uint8_t* row2, bool wide) {
#if defined(TAVRELLE_WIDE_LANES)
    if (wide && layout.layout == 2) {
        form422Wide(samples, mcusPerRow, r, row1);
        return;
    }
    if (wide && layout.layout == 4) {
        form420Wide(samples, mcusPerRow, r, row1, row2);
        return;
    }
#else
    (void)wide;
#endif
    switch (layout.layout) {
    case 0:
        formGrey(samples, mcusPerRow, r, row1);
        break;
    case 1:
        form444(colour, samples, mcusPerRow, r, row1);
        break;
    case 2:
        form422(colour, samples, mcusPerRow, r, row1);
        break;
    case 3:
        form440(colour, samples, mcusPerRow, r, row1, row2);
        break;
    default:
        form420(colour, samples, mcusPerRow, r, row1, row2);
        break;
    }
}
