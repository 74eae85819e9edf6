#include "scene/lut_coverage.h"

#include <algorithm>
#include <bit>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "shared/processor_lanes.h"
#if defined(TAVRELLE_WIDE_LANES)
#include <immintrin.h>
#endif

#include "image/image32.h"
#include "scene/layer_modifier.h"
#include "scene/layer_rendering.h"

namespace {
constexpr int channelShift[3] = {16, 8, 0};  // red, green, blue parts of a pixel

// Grows an array to at least `count` elements, zero-filled when it grows; false, with the array
// as it was, when the memory is refused.
template <typename T>
bool holdAtLeast(OwnedArray<T>& array, int count) {
    return count <= array.count() || array.resize(count);
}
}  // namespace

bool LutCoverage::begin(const LutModifier& lut, int instances, int x0, int y0, int x1, int y1) {
    // Counts are kept in 16 bits: exact while fewer blocks exist than that can hold.
    if (instances >= 65535 || x1 < x0 || y1 < y0) return false;
    if (lut.lutRed.count() != 256 || lut.lutGreenBlue.count() != 65536) return false;

    std::uint8_t once[channelEntries];
    for (int v = 0; v < 256; ++v) {
        const std::int32_t r = lut.lutRed[v];
        if ((static_cast<std::uint32_t>(r) & ~0xFF0000u) != 0) return false;  // red must stay red
        once[v] = static_cast<std::uint8_t>(r >> 16);
        once[256 + v] = static_cast<std::uint8_t>(lut.lutGreenBlue[v * 256] >> 8);
        once[512 + v] = static_cast<std::uint8_t>(lut.lutGreenBlue[v] & 0xFF);
    }
    // Every green-blue entry must be its green part and its blue part side by side.
    std::uint16_t blue[256];
    for (int v = 0; v < 256; ++v) blue[v] = once[512 + v];
    const std::uint16_t* gb = lut.lutGreenBlue.data();
    for (int g = 0; g < 256; ++g, gb += 256) {
        const std::uint16_t high = static_cast<std::uint16_t>(once[256 + g] << 8);
        std::uint16_t differ = 0;
        for (int b = 0; b < 256; ++b) differ |= static_cast<std::uint16_t>(gb[b] ^ (high | blue[b]));
        if (differ != 0) return false;
    }

    // Working memory that cannot be had sends the caller to the block-by-block path.
    if (powers_.count() == 0 && !powers_.resize((cachedLevels + 1) * levelEntries)) return false;
    // The powers built for the same table in earlier steps stay; another table starts them anew.
    if (builtLevels_ == 0 || std::memcmp(once, once_, sizeof once) != 0) {
        std::memcpy(once_, once, sizeof once);
        std::uint32_t* identity = level(0);
        std::uint32_t* first = level(1);
        for (int c = 0; c < 3; ++c) {
            for (int v = 0; v < 256; ++v) {
                identity[c * 256 + v] = static_cast<std::uint32_t>(v) << channelShift[c];
                first[c * 256 + v] = static_cast<std::uint32_t>(once_[c * 256 + v]) << channelShift[c];
            }
        }
        builtLevels_ = 1;
    }

    x0_ = x0;
    y0_ = y0;
    width_ = x1 - x0 + 1;
    height_ = y1 - y0 + 1;
    // Working memory that cannot be had sends the caller to the block-by-block path. The column
    // differences start zero-filled and are left at zero by every sweep.
    if (!holdAtLeast(steps_, width_ + 1) || !holdAtLeast(counts_, width_ + 1) ||
        !holdAtLeast(blocks_, instances) || !holdAtLeast(starts_, instances) || !holdAtLeast(ends_, instances) ||
        !holdAtLeast(starting_, height_ + 1) || !holdAtLeast(ending_, height_ + 1))
        return false;
    std::fill(starting_.data(), starting_.data() + height_ + 1, 0);
    std::fill(ending_.data(), ending_.data() + height_ + 1, 0);
    added_ = 0;
    return true;
}

// A counting sort of the noted blocks' columns by the row they start on and by the row after
// their last. Afterwards starting_[r] and ending_[r] hold where the entries of row r + 1 begin.
void LutCoverage::sortByRows() {
    int startsBefore = 0;
    int endsBefore = 0;
    for (int r = 0; r <= height_; ++r) {
        const int s = starting_[r];
        const int e = ending_[r];
        starting_[r] = startsBefore;  // for now row r's first place, advanced as its entries land
        ending_[r] = endsBefore;
        startsBefore += s;
        endsBefore += e;
    }
    for (int i = 0; i < added_; ++i) {
        const BlockRect& c = blocks_[i];
        const Columns columns{c.x0 - x0_, c.x1 + 1 - x0_};
        starts_[starting_[c.y0 - y0_]++] = columns;
        ends_[ending_[c.y1 + 1 - y0_]++] = columns;
    }
}

// Brings the column differences to row `row`: the blocks starting there come in and those that
// ended on the row before go out.
void LutCoverage::sweepTo(int row) {
    std::uint16_t* steps = steps_.data();
    const Columns* in = starts_.data() + (row == 0 ? 0 : starting_[row - 1]);
    const Columns* inEnd = starts_.data() + starting_[row];
    for (; in < inEnd; ++in) {
        ++steps[in->first];
        --steps[in->past];
    }
    const Columns* out = ends_.data() + (row == 0 ? 0 : ending_[row - 1]);
    const Columns* outEnd = ends_.data() + ending_[row];
    for (; out < outEnd; ++out) {
        --steps[out->first];
        ++steps[out->past];
    }
}

void LutCoverage::extendTo(int k) {
    const int top = k < cachedLevels ? k : cachedLevels;
    for (int n = builtLevels_ + 1; n <= top; ++n) {
        const std::uint32_t* prev = level(n - 1);
        std::uint32_t* next = level(n);
        for (int c = 0; c < 3; ++c) {
            const int shift = channelShift[c];
            for (int v = 0; v < 256; ++v) {
                const int value = static_cast<int>((prev[c * 256 + v] >> shift) & 0xFF);
                next[c * 256 + v] = static_cast<std::uint32_t>(once_[c * 256 + value]) << shift;
            }
        }
    }
    if (top > builtLevels_) builtLevels_ = top;
}

std::uint32_t LutCoverage::lookUp(std::uint32_t p, int k) {
    if (k > builtLevels_) extendTo(k);
    const int cached = k < cachedLevels ? k : cachedLevels;
    const std::uint32_t* t = level(cached);
    const std::uint32_t start = t[(p >> 16) & 0xFF] | t[256 + ((p >> 8) & 0xFF)] | t[512 + (p & 0xFF)];
    int r = static_cast<int>((start >> 16) & 0xFF);
    int g = static_cast<int>((start >> 8) & 0xFF);
    int b = static_cast<int>(start & 0xFF);
    for (int n = cached; n < k; ++n) {  // beyond the cached powers: one application at a time
        r = once_[r];
        g = once_[256 + g];
        b = once_[512 + b];
    }
    return (static_cast<std::uint32_t>(r) << 16) | (static_cast<std::uint32_t>(g) << 8) |
           static_cast<std::uint32_t>(b);
}

#if defined(TAVRELLE_WIDE_LANES)
namespace {

// sumRow's prefix sums sixteen columns at a time on 256-bit lanes: the three shifted adds within
// each 128-bit half, the low half's total carried into the high half, then the carry from the
// previous sixteen. Returns the counts done and raises `top` to the largest.
[[gnu::target("avx2")]] int sumSixteens(const std::uint16_t* steps, std::uint16_t* counts, int width,
                                        int& top) {
    __m256i carry = _mm256_setzero_si256();
    __m256i high = _mm256_setzero_si256();
    int x = 0;
    for (; x + 16 <= width; x += 16) {
        __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(steps + x));
        v = _mm256_add_epi16(v, _mm256_slli_si256(v, 2));
        v = _mm256_add_epi16(v, _mm256_slli_si256(v, 4));
        v = _mm256_add_epi16(v, _mm256_slli_si256(v, 8));
        // Each half's last count in its top four places, then in all eight; the low half's goes
        // into the high half only.
        const __m256i halfTotals = _mm256_shufflehi_epi16(v, 0xFF);
        const __m256i lowTotal = _mm256_unpackhi_epi64(halfTotals, halfTotals);
        v = _mm256_add_epi16(v, _mm256_permute2x128_si256(lowTotal, lowTotal, 0x08));
        v = _mm256_add_epi16(v, carry);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(counts + x), v);
        high = _mm256_max_epu16(high, v);
        carry = _mm256_permute4x64_epi64(_mm256_shufflehi_epi16(v, 0xFF), 0xFF);  // the last count everywhere
    }
    alignas(32) std::uint16_t lanes[16];
    _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), high);
    for (const std::uint16_t lane : lanes) top = lane > top ? lane : top;
    return x;
}

}  // namespace
#endif

// Turns a row of column differences into running counts (the number of blocks over each
// pixel) and returns the largest. Sixteen counts at a time where the processor has the wide
// lanes, then eight at a time: a prefix sum in three shifted adds plus the carry from the counts
// before.
int LutCoverage::sumRow(const std::uint16_t* steps, std::uint16_t* counts) const {
    const int width = width_;
    int x = 0;
    int top = 0;
#if defined(TAVRELLE_WIDE_LANES)
    if (wideLanes_) x = sumSixteens(steps, counts, width, top);
#endif
#if defined(__SSE2__)
    if (x + 8 <= width) {
        const __m128i flip = _mm_set1_epi16(static_cast<short>(0x8000));  // unsigned order by signed max
        __m128i carry = _mm_set1_epi16(static_cast<short>(x > 0 ? counts[x - 1] : 0));
        __m128i high = _mm_set1_epi16(static_cast<short>(0x8000));
        for (; x + 8 <= width; x += 8) {
            __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(steps + x));
            v = _mm_add_epi16(v, _mm_slli_si128(v, 2));
            v = _mm_add_epi16(v, _mm_slli_si128(v, 4));
            v = _mm_add_epi16(v, _mm_slli_si128(v, 8));
            v = _mm_add_epi16(v, carry);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(counts + x), v);
            high = _mm_max_epi16(high, _mm_xor_si128(v, flip));
            carry = _mm_shufflehi_epi16(v, 0xFF);
            carry = _mm_unpackhi_epi64(carry, carry);
        }
        alignas(16) std::uint16_t lanes[8];
        _mm_store_si128(reinterpret_cast<__m128i*>(lanes), _mm_xor_si128(high, flip));
        for (const std::uint16_t lane : lanes) top = lane > top ? lane : top;
    }
#endif
    std::uint16_t k = x > 0 ? counts[x - 1] : 0;
    for (; x < width; ++x) {
        k = static_cast<std::uint16_t>(k + steps[x]);
        counts[x] = k;
        top = k > top ? k : top;
    }
    return top;
}

// Compounding in place: an uncovered pixel goes through level 0, the identity, and so keeps its
// value; that spares the per-pixel test for coverage. `counts` holds running counts, all of them
// within the cached levels.
void LutCoverage::applyRowInPlace(std::uint32_t* row, const std::uint16_t* counts, int width) const {
    const std::uint32_t* powers = powers_.data();
#pragma GCC unroll 4  // a pixel is ten instructions: the loop's own count and test weigh in
    for (int x = 0; x < width; ++x) {
        const std::uint32_t* t = powers + std::size_t{counts[x]} * levelEntries;  // unsigned: no sign extension
        if constexpr (std::endian::native == std::endian::little) {
            // The channels read as the pixel's bytes (blue first): three loads instead of a load
            // and the shifts and masks that take it apart.
            const std::uint8_t* channels = reinterpret_cast<const std::uint8_t*>(row + x);
            row[x] = t[channels[2]] | (t + 256)[channels[1]] | (t + 512)[channels[0]];
        } else {
            const std::uint32_t p = row[x];
            row[x] = t[(p >> 16) & 0xFF] | (t + 256)[(p >> 8) & 0xFF] | (t + 512)[p & 0xFF];
        }
    }
}

// Any other case: covered pixels are read from `in` and written to `out`, the table applied k
// times when compounding and once otherwise; uncovered pixels of `out` are left alone. `counts`
// holds running counts.
void LutCoverage::applyRow(std::uint32_t* out, const std::uint32_t* in, const std::uint16_t* counts,
                           bool compound) {
    const std::uint32_t* powers = powers_.data();
    int built = builtLevels_;
    for (int x = 0; x < width_; ++x) {
        const int k = counts[x];
        if (k == 0) continue;
        const int times = compound ? k : 1;
        const std::uint32_t p = in[x];
        if (times > built) {
            out[x] = lookUp(p, times);
            built = builtLevels_;
            continue;
        }
        const std::uint32_t* t = powers + times * levelEntries;
        out[x] = t[(p >> 16) & 0xFF] | t[256 + ((p >> 8) & 0xFF)] | t[512 + (p & 0xFF)];
    }
}

void LutCoverage::apply(Image32& target, const Image32& read, bool compound) {
    const bool inPlace = compound && &target == &read;
    const std::uint16_t* steps = steps_.data();
    std::uint16_t* counts = counts_.data();
    sortByRows();
    for (int y = 0; y < height_; ++y) {
        sweepTo(y);
        std::uint32_t* out = target.row(y0_ + y) + x0_;
        const int top = sumRow(steps, counts);
        if (inPlace && top <= cachedLevels) {
            if (top > builtLevels_) extendTo(top);
            applyRowInPlace(out, counts, width_);
        } else {
            applyRow(out, read.row(y0_ + y) + x0_, counts, compound);
        }
    }
    // The blocks that reach the last row are still in; the next sweep starts from zero.
    std::fill(steps_.data(), steps_.data() + width_ + 1, std::uint16_t{0});
}
