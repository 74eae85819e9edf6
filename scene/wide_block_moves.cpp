#include "scene/wide_block_moves.h"

#if defined(TAVRELLE_WIDE_LANES)
#include <immintrin.h>
#endif

namespace block_moves {

namespace {

#if defined(TAVRELLE_WIDE_LANES)

using Row = __m256i;  // one block row: eight pixels

[[gnu::target("avx2"), gnu::always_inline]] inline Row loadRow(const std::uint32_t* p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}
[[gnu::target("avx2"), gnu::always_inline]] inline void storeRow(std::uint32_t* p, Row v) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
}

// The first pixels of a row, those whose lanes are set in `first`; the others are not touched.
[[gnu::target("avx2"), gnu::always_inline]] inline Row loadFirst(const std::uint32_t* p, Row first) {
    return _mm256_maskload_epi32(reinterpret_cast<const int*>(p), first);
}
[[gnu::target("avx2"), gnu::always_inline]] inline void storeFirst(std::uint32_t* p, Row first, Row v) {
    _mm256_maskstore_epi32(reinterpret_cast<int*>(p), first, v);
}

// halfQuad on eight pixels: per channel floor(s / 2) + ceil(d / 2) as one rounded byte average.
[[gnu::target("avx2"), gnu::always_inline]] inline Row halfRow(Row d, Row s) {
    const Row evenS = _mm256_and_si256(s, _mm256_set1_epi32(0x00FEFEFE));
    return _mm256_and_si256(_mm256_avg_epu8(d, evenS), _mm256_set1_epi32(0x00FFFFFF));
}

template <int Mode>
[[gnu::target("avx2"), gnu::always_inline]] inline Row moveOnto(Row to, Row from) {
    if constexpr (Mode == 0) {
        (void)to;
        return from;
    } else {
        return halfRow(to, from);
    }
}

// Where C's rows meet D's: for each vertical offset of D from C under which they share rows,
// -(H - 1) .. H - 1, and one more entry for any other offset, the row of D that each row of C
// meets, as its byte offset among D's rows (0 where none), and whether it meets one (all ones
// or 0).
template <int H>
struct RowMeetings {
    std::int64_t rowOfD[2 * H][H];
    std::int32_t meets[2 * H][H];
};

template <int H>
constexpr RowMeetings<H> rowMeetingsOf() {
    RowMeetings<H> m{};
    for (int entry = 0; entry < 2 * H - 1; ++entry) {
        const int v = entry - (H - 1);
        for (int r = 0; r < H; ++r) {
            const bool meets = r - v >= 0 && r - v < H;
            m.rowOfD[entry][r] = meets ? (r - v) * static_cast<std::int64_t>(sizeof(Row)) : 0;
            m.meets[entry][r] = meets ? -1 : 0;
        }
    }
    return m;
}

template <int H>
constexpr RowMeetings<H> rowMeetings = rowMeetingsOf<H>();

// One block of exactly 8 x H pixels. The reads and writes are those of moveHeldBlock; only the
// exchange's second move, which reads C after D was written, takes C from registers: a pixel of
// C inside D holds D's new value (the row of D that C's row meets, moved by the steps' offset),
// any other pixel of C its value from before the move. So no load waits for the stores just
// made over it.
template <int Mode, bool ReadCanvas, bool Swap, int H>
[[gnu::target("avx2"), gnu::always_inline]] inline void moveBlock(const BlockRect& d, const BlockRect& c,
                                                                  const PixelPlane target,
                                                                  const PixelPlane source) {
    constexpr bool readC = ReadCanvas || (Swap && Mode != 0);  // C's canvas rows are needed
    std::uint32_t* const atC = target.at(c.x0, c.y0);
    std::uint32_t* const atD = target.at(d.x0, d.y0);
    const std::uint32_t* const fromC = source.at(c.x0, c.y0);
    const std::int64_t stride = target.stride;
    Row oldC[H];
    Row oldD[H];
    alignas(32) Row newD[H];
    if constexpr (readC) {
        for (int r = 0; r < H; ++r) oldC[r] = loadRow(atC + r * stride);
    }
    if constexpr (Swap) {
        for (int r = 0; r < H; ++r) oldD[r] = loadRow(atD + r * stride);
    }
    for (int r = 0; r < H; ++r) {
        const Row from = ReadCanvas ? oldC[r] : loadRow(fromC + r * source.stride);
        Row to{};
        if constexpr (Mode != 0) to = Swap ? oldD[r] : loadRow(atD + r * stride);
        newD[r] = moveOnto<Mode>(to, from);
        storeRow(atD + r * stride, newD[r]);
    }
    if constexpr (Swap) {
        if constexpr (Mode == 0) {
            for (int r = 0; r < H; ++r) storeRow(atC + r * stride, oldD[r]);
        } else {
            // Pixel j of C's row r is pixel j - u of D's row r - v, where D lies there.
            const int u = d.x0 - c.x0;
            const unsigned shared = static_cast<unsigned>(d.y0 - c.y0 + (H - 1));
            const int entry = shared < 2 * H - 1 ? static_cast<int>(shared) : 2 * H - 1;
            const std::int64_t* rowOfD = rowMeetings<H>.rowOfD[entry];
            const unsigned char* rowsOfD = reinterpret_cast<const unsigned char*>(newD);
            const std::int32_t* meets = rowMeetings<H>.meets[entry];
            const Row across =
                _mm256_sub_epi32(_mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7), _mm256_set1_epi32(u));
            const Row inside = _mm256_andnot_si256(_mm256_cmpgt_epi32(_mm256_setzero_si256(), across),
                                                   _mm256_cmpgt_epi32(_mm256_set1_epi32(8), across));
            for (int r = 0; r < H; ++r) {
                const Row met = _mm256_load_si256(reinterpret_cast<const Row*>(rowsOfD + rowOfD[r]));
                const Row moved = _mm256_permutevar8x32_epi32(met, across);
                const Row where = _mm256_and_si256(inside, _mm256_set1_epi32(meets[r]));
                storeRow(atC + r * stride,
                         moveOnto<Mode>(_mm256_blendv_epi8(oldC[r], moved, where), oldD[r]));
            }
        }
    }
}

// A block cut at the region's edge: w <= 8 columns and h <= H rows, the same moves with the
// rows loaded and stored through a mask of their first w pixels, and where C's rows meet D's
// worked out for its size.
template <int Mode, bool ReadCanvas, bool Swap, int H>
[[gnu::target("avx2"), gnu::noinline]] void moveCutBlock(const BlockRect& d, const BlockRect& c,
                                                         const PixelPlane target, const PixelPlane source) {
    constexpr bool readC = ReadCanvas || (Swap && Mode != 0);
    const int w = c.x1 - c.x0 + 1;
    const int h = c.y1 - c.y0 + 1;
    std::uint32_t* const atC = target.at(c.x0, c.y0);
    std::uint32_t* const atD = target.at(d.x0, d.y0);
    const std::uint32_t* const fromC = source.at(c.x0, c.y0);
    const std::int64_t stride = target.stride;
    const Row columns = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const Row inRow = _mm256_cmpgt_epi32(_mm256_set1_epi32(w), columns);
    Row oldC[H];
    Row oldD[H];
    Row newD[H];
    for (int r = 0; r < h; ++r) {
        if constexpr (readC) oldC[r] = loadFirst(atC + r * stride, inRow);
        if constexpr (Swap) oldD[r] = loadFirst(atD + r * stride, inRow);
    }
    for (int r = 0; r < h; ++r) {
        const Row from = ReadCanvas ? oldC[r] : loadFirst(fromC + r * source.stride, inRow);
        Row to{};
        if constexpr (Mode != 0) to = Swap ? oldD[r] : loadFirst(atD + r * stride, inRow);
        newD[r] = moveOnto<Mode>(to, from);
        storeFirst(atD + r * stride, inRow, newD[r]);
    }
    if constexpr (Swap) {
        if constexpr (Mode == 0) {
            for (int r = 0; r < h; ++r) storeFirst(atC + r * stride, inRow, oldD[r]);
        } else {
            const int u = d.x0 - c.x0;
            const int v = d.y0 - c.y0;
            const Row across = _mm256_sub_epi32(columns, _mm256_set1_epi32(u));
            const Row inside = _mm256_andnot_si256(_mm256_cmpgt_epi32(_mm256_setzero_si256(), across),
                                                   _mm256_cmpgt_epi32(_mm256_set1_epi32(w), across));
            for (int r = 0; r < h; ++r) {
                const int rowOfD = r - v;
                const bool meets = rowOfD >= 0 && rowOfD < h;
                const Row moved = _mm256_permutevar8x32_epi32(newD[meets ? rowOfD : 0], across);
                const Row now = meets ? _mm256_blendv_epi8(oldC[r], moved, inside) : oldC[r];
                storeFirst(atC + r * stride, inRow, moveOnto<Mode>(now, oldD[r]));
            }
        }
    }
}

template <int Mode, bool ReadCanvas, bool Swap>
[[gnu::target("avx2")]] void moveAll(const BlockModifier&, const instance_layout::InstanceBlocks* blocks,
                                     int count, const PixelPlane target, const PixelPlane source) {
    for (int i = 0; i < count; ++i) {
        const BlockRect& c = blocks[i].c;
        const BlockRect& d = blocks[i].d;
        if (c.x1 - c.x0 == 7 && c.y1 - c.y0 == 3) {
            moveBlock<Mode, ReadCanvas, Swap, 4>(d, c, target, source);
        } else {
            moveCutBlock<Mode, ReadCanvas, Swap, 4>(d, c, target, source);
        }
    }
}

#else

// Without the wide lanes: the ordinary moves block by block.
template <int Mode, bool ReadCanvas, bool Swap>
void moveAll(const BlockModifier& m, const instance_layout::InstanceBlocks* blocks, int count,
             const PixelPlane target, const PixelPlane source) {
    for (int i = 0; i < count; ++i)
        moveBlockOutOfLine<Mode, ReadCanvas, Swap, 8, 4>(m, blocks[i].d, blocks[i].c, target, source);
}

#endif

template <int Mode>
void moveAllOfMode(const BlockModifier& m, const instance_layout::InstanceBlocks* blocks, int count,
                   const PixelPlane target, const PixelPlane source) {
    const bool readCanvas = m.readCanvas != 0;
    const bool swap = m.swap != 0;
    if (readCanvas && swap) return moveAll<Mode, true, true>(m, blocks, count, target, source);
    if (readCanvas) return moveAll<Mode, true, false>(m, blocks, count, target, source);
    if (swap) return moveAll<Mode, false, true>(m, blocks, count, target, source);
    moveAll<Mode, false, false>(m, blocks, count, target, source);
}

}  // namespace

void moveEightByFourBlocks(const BlockModifier& m, const instance_layout::InstanceBlocks* blocks, int count,
                           PixelPlane target, PixelPlane source) {
    if (m.mixMode == 0) return moveAllOfMode<0>(m, blocks, count, target, source);
    moveAllOfMode<1>(m, blocks, count, target, source);
}

}  // namespace block_moves
