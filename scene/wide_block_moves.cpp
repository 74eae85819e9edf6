#include "scene/wide_block_moves.h"

#if defined(TAVRELLE_QUAD_LANES)
#include <immintrin.h>
#endif

namespace block_moves {

namespace {

#if defined(TAVRELLE_QUAD_LANES)

using Row = __m256i;  // one block row: eight pixels

[[gnu::target("avx2"), gnu::always_inline]] inline Row loadRow(const std::uint32_t* p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}
[[gnu::target("avx2"), gnu::always_inline]] inline void storeRow(std::uint32_t* p, Row v) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
}

// The constants of the moves, made once per batch.
struct Lanes {
    Row evenChannels;  // 0x00FEFEFE
    Row pixelBits;     // 0x00FFFFFF
    Row columns;       // 0 .. 7
};

[[gnu::target("avx2"), gnu::always_inline]] inline Lanes lanesOf() {
    return Lanes{_mm256_set1_epi32(0x00FEFEFE), _mm256_set1_epi32(0x00FFFFFF),
                 _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7)};
}

// halfQuad on eight pixels: per channel floor(s / 2) + ceil(d / 2) as one rounded byte average.
[[gnu::target("avx2"), gnu::always_inline]] inline Row halfRow(const Lanes& k, Row d, Row s) {
    return _mm256_and_si256(_mm256_avg_epu8(d, _mm256_and_si256(s, k.evenChannels)), k.pixelBits);
}

template <int Mode>
[[gnu::target("avx2"), gnu::always_inline]] inline Row moveOnto(const Lanes& k, Row to, Row from) {
    if constexpr (Mode == 0) {
        (void)k;
        (void)to;
        return from;
    } else {
        return halfRow(k, to, from);
    }
}

// One block of exactly 8 x H pixels. The reads and writes are those of moveHeldBlock; only the
// exchange's second move, which reads C after D was written, takes C from registers: a pixel of
// C inside D holds D's new value (the row of D that C's row meets, moved by the steps' offset),
// any other pixel of C its value from before the move. So no load waits for the stores just
// made over it.
template <int Mode, bool ReadCanvas, bool Swap, int H>
[[gnu::target("avx2"), gnu::always_inline]] inline void moveBlock(const Lanes& k, const BlockRect& d,
                                                                  const BlockRect& c, const PixelPlane target,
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
        newD[r] = moveOnto<Mode>(k, to, from);
        storeRow(atD + r * stride, newD[r]);
    }
    if constexpr (Swap) {
        if constexpr (Mode == 0) {
            for (int r = 0; r < H; ++r) storeRow(atC + r * stride, oldD[r]);
        } else {
            // Pixel j of C's row r is pixel j - u of D's row r - v, where D lies there.
            const int u = d.x0 - c.x0;
            const int v = d.y0 - c.y0;
            const Row across = _mm256_sub_epi32(k.columns, _mm256_set1_epi32(u));
            const Row inside = _mm256_andnot_si256(_mm256_cmpgt_epi32(_mm256_setzero_si256(), across),
                                                   _mm256_cmpgt_epi32(_mm256_set1_epi32(8), across));
            for (int r = 0; r < H; ++r) {
                const int rowOfD = r - v;
                const int meets = -static_cast<int>(static_cast<unsigned>(rowOfD) < static_cast<unsigned>(H));
                const Row moved = _mm256_permutevar8x32_epi32(newD[rowOfD & meets], across);
                const Row now =
                    _mm256_blendv_epi8(oldC[r], moved, _mm256_and_si256(inside, _mm256_set1_epi32(meets)));
                storeRow(atC + r * stride, moveOnto<Mode>(k, now, oldD[r]));
            }
        }
    }
}

template <int Mode, bool ReadCanvas, bool Swap>
[[gnu::target("avx2")]] void moveAll(const BlockModifier& m, const instance_layout::InstanceBlocks* blocks,
                                     int count, const PixelPlane target, const PixelPlane source) {
    const Lanes k = lanesOf();
    for (int i = 0; i < count; ++i) {
        const BlockRect& c = blocks[i].c;
        const BlockRect& d = blocks[i].d;
        if (c.x1 - c.x0 == 7 && c.y1 - c.y0 == 3) {
            moveBlock<Mode, ReadCanvas, Swap, 4>(k, d, c, target, source);
        } else {
            moveBlockOutOfLine<Mode, ReadCanvas, Swap, 8, 4>(m, d, c, target, source);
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
