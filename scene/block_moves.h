// The block modifier's move of block C onto block D (and back when exchanging), with its mode
// and flags fixed at compile time: through the scene's scratch images for any block, or with
// the snapshots on the stack and fixed-length rows for small blocks. Used by the layer
// rendering only, which builds with the compiler's loop-to-library-call rewriting turned off
// (see scene/CMakeLists.txt).
#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "image/image32.h"
#include "image/image_geometry.h"
#include "scene/block_rect.h"
#include "scene/layer_modifier.h"
#include "scene/layer_rendering.h"

namespace block_moves {

inline ChannelTriple keepTables(const BlockModifier& m) {
    return {m.mixTables.keepRed.data(), m.mixTables.keepGreen.data(), m.mixTables.keepBlue.data()};
}
inline ChannelTriple takeTables(const BlockModifier& m) {
    return {m.mixTables.takeRed.data(), m.mixTables.takeGreen.data(), m.mixTables.takeBlue.data()};
}

// Rows of a block are a few pixels long: handled in pieces of four pixels as one vector each,
// and a tail of at most three written out, so that no loop machinery is spent on them. These
// small steps are forced inline: left to itself the compiler calls them out of line from the
// large instance loops, which costs more than the pixels.
using PixelQuad = std::uint32_t __attribute__((vector_size(16)));

[[gnu::always_inline]] inline PixelQuad loadQuad(const std::uint32_t* p) {
    PixelQuad v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
[[gnu::always_inline]] inline void storeQuad(std::uint32_t* p, PixelQuad v) {
    std::memcpy(p, &v, sizeof v);
}

[[gnu::always_inline]] inline void copyRow(std::uint32_t* __restrict d, const std::uint32_t* __restrict s,
                                           int w) {
    int x = 0;
    for (; x + 4 <= w; x += 4) storeQuad(d + x, loadQuad(s + x));
    if (x < w) d[x] = s[x];
    if (x + 1 < w) d[x + 1] = s[x + 1];
    if (x + 2 < w) d[x + 2] = s[x + 2];
}

// blendHalfPixel on four pixels.
[[gnu::always_inline]] inline PixelQuad halfQuad(PixelQuad d, PixelQuad s) {
#if defined(__SSE2__)
    // Per channel (d + (s & ~1) + 1) >> 1, which is (s >> 1) + (d >> 1) + (d & 1), in one rounded
    // byte average; the top byte is cleared as the formula clears it.
    const __m128i evenS = _mm_and_si128(reinterpret_cast<__m128i>(s), _mm_set1_epi32(0x00FEFEFE));
    const __m128i mean = _mm_avg_epu8(reinterpret_cast<__m128i>(d), evenS);
    return reinterpret_cast<PixelQuad>(_mm_and_si128(mean, _mm_set1_epi32(0x00FFFFFF)));
#else
    return ((s >> 1) & 0x7F7F7Fu) + ((d >> 1) & 0x7F7F7Fu) + (d & 0x010101u);
#endif
}

[[gnu::always_inline]] inline void halfRow(std::uint32_t* __restrict d, const std::uint32_t* __restrict s,
                                           int w) {
    int x = 0;
    for (; x + 4 <= w; x += 4) storeQuad(d + x, halfQuad(loadQuad(d + x), loadQuad(s + x)));
    if (x < w) d[x] = blendHalfPixel(d[x], s[x]);
    if (x + 1 < w) d[x + 1] = blendHalfPixel(d[x + 1], s[x + 1]);
    if (x + 2 < w) d[x + 2] = blendHalfPixel(d[x + 2], s[x + 2]);
}

// One row of `from` put onto the target row by mode (0 copy, 1 half blend, else table mix).
template <int Mode>
[[gnu::always_inline]] inline void moveRow(const BlockModifier& m, std::uint32_t* to,
                                           const std::uint32_t* from, int w) {
    if constexpr (Mode == 0) {
        copyRow(to, from, w);
    } else if constexpr (Mode == 1) {
        halfRow(to, from, w);
    } else {
        mixRow(to, keepTables(m), from, takeTables(m), w);
    }
}

// Rectangle r of `from` moved onto the target at (toX, toY).
template <int Mode>
inline void moveRect(const BlockModifier& m, Image32& target, int toX, int toY, const Image32& from,
                     const BlockRect& r) {
    const int w = r.x1 - r.x0 + 1;
    if (w <= 0) return;
    for (int y = r.y0; y <= r.y1; ++y)
        moveRow<Mode>(m, target.row(toY + y - r.y0) + toX, from.row(y) + r.x0, w);
}

inline void snapshot(Image32& to, const Image32& from, const BlockRect& r) {
    const int w = r.x1 - r.x0 + 1;
    if (w <= 0) return;
    for (int y = r.y0; y <= r.y1; ++y) copyRow(to.row(y) + r.x0, from.row(y) + r.x0, w);
}

// The block modifier's operation with its flags fixed at compile time, through the scene's
// scratch images.
template <int Mode, bool ReadCanvas, bool Swap>
inline void moveBlock(const BlockModifier& m, const BlockRect& d, const BlockRect& c, Image32& target,
                      const Image32& source, Image32* scratchA, Image32* scratchB) {
    const Image32* block = &source;
    if constexpr (ReadCanvas) {
        snapshot(*scratchA, target, c);
        block = scratchA;
    }
    if constexpr (Swap) {
        snapshot(*scratchB, target, d);
        moveRect<Mode>(m, target, d.x0, d.y0, *block, c);
        moveRect<Mode>(m, target, c.x0, c.y0, *scratchB, d);
    } else {
        moveRect<Mode>(m, target, d.x0, d.y0, *block, c);
    }
}

// Blocks up to this many pixels keep their snapshots on the stack instead of in the scratch
// images. Each snapshot is read only right after it was taken, at the same block, so where it
// is kept changes nothing on the canvas.
constexpr int localBlockPixels = 1024;

// An image's pixels and row stride held by value, so that pixel stores cannot make the compiler
// read the image's fields again.
struct PixelPlane {
    std::uint32_t* pixels;
    std::int64_t stride;
    explicit PixelPlane(const Image32& image) : pixels(image.pixels), stride(image.width) {}
    [[gnu::always_inline]] std::uint32_t* at(int x, int y) const { return pixels + y * stride + x; }
};

// One row of a block move. FullW > 0 is the layer's block width known at compile time: rows of
// that width (all but the blocks cut at the region's edge) run as fixed-length code.
template <int Mode, int FullW>
[[gnu::always_inline]] inline void moveRowOf(const BlockModifier& m, std::uint32_t* to,
                                             const std::uint32_t* from, int w) {
    if constexpr (FullW > 0) {
        if (w == FullW) return moveRow<Mode>(m, to, from, FullW);
    }
    moveRow<Mode>(m, to, from, w);
}

template <int FullW>
[[gnu::always_inline]] inline void gatherOf(std::uint32_t* __restrict to, const PixelPlane& from,
                                            const BlockRect& r, int w) {
    if constexpr (FullW > 0) {
        if (w == FullW) {
            for (int y = r.y0; y <= r.y1; ++y, to += FullW) copyRow(to, from.at(r.x0, y), FullW);
            return;
        }
    }
    for (int y = r.y0; y <= r.y1; ++y, to += w) copyRow(to, from.at(r.x0, y), w);
}

// The block move over h rows; with Rows > 0 the row count is that constant.
template <int Mode, bool ReadCanvas, bool Swap, int FullW, int Rows>
[[gnu::always_inline]] inline void moveBlockRows(const BlockModifier& m, const BlockRect& d,
                                                 const BlockRect& c, const PixelPlane target,
                                                 const PixelPlane source, int w, int h) {
    if constexpr (Rows > 0) h = Rows;
    std::uint32_t savedC[ReadCanvas ? localBlockPixels : 1];
    std::uint32_t savedD[Swap ? localBlockPixels : 1];
    const std::uint32_t* block = nullptr;
    std::int64_t blockStride = 0;
    if constexpr (ReadCanvas) {
        gatherOf<FullW>(savedC, target, c, w);
        block = savedC;
        blockStride = w;
    } else {
        block = source.at(c.x0, c.y0);
        blockStride = source.stride;
    }
    if constexpr (Swap) gatherOf<FullW>(savedD, target, d, w);
    for (int r = 0; r < h; ++r)
        moveRowOf<Mode, FullW>(m, target.at(d.x0, d.y0 + r), block + r * blockStride, w);
    if constexpr (Swap) {
        for (int r = 0; r < h; ++r) moveRowOf<Mode, FullW>(m, target.at(c.x0, c.y0 + r), savedD + r * w, w);
    }
}

// Pieces of a block row held in a register: four pixels as one vector, or a pair of pixels as
// one 64-bit word (copies and half blends only, like the quads).
struct QuadPiece {
    using Value = PixelQuad;
    static constexpr int pixels = 4;
    [[gnu::always_inline]] static Value load(const std::uint32_t* p) { return loadQuad(p); }
    [[gnu::always_inline]] static void store(std::uint32_t* p, Value v) { storeQuad(p, v); }
    [[gnu::always_inline]] static Value half(Value d, Value s) { return halfQuad(d, s); }
};
struct PairPiece {
    using Value = std::uint64_t;
    static constexpr int pixels = 2;
    [[gnu::always_inline]] static Value load(const std::uint32_t* p) {
        Value v;
        std::memcpy(&v, p, sizeof v);
        return v;
    }
    [[gnu::always_inline]] static void store(std::uint32_t* p, Value v) { std::memcpy(p, &v, sizeof v); }
    [[gnu::always_inline]] static Value half(Value d, Value s) {
        return ((s >> 1) & 0x007F7F7F007F7F7Full) + ((d >> 1) & 0x007F7F7F007F7F7Full) +
               (d & 0x0001010100010101ull);
    }
};

// The piece that full rows of FullW pixels are held in; void when they are not held.
template <int Mode, int FullW>
constexpr bool quadRows = (Mode == 0 || Mode == 1) && (FullW >= 4) && FullW % 4 == 0;
template <int Mode, int FullW>
constexpr bool pairRows = (Mode == 0 || Mode == 1) && FullW == 2;
template <int Mode, int FullW>
using HeldPiece = std::conditional_t<quadRows<Mode, FullW>, QuadPiece,
                                     std::conditional_t<pairRows<Mode, FullW>, PairPiece, void>>;

template <int Mode, typename Piece>
[[gnu::always_inline]] inline typename Piece::Value movePiece(typename Piece::Value to,
                                                              typename Piece::Value from) {
    if constexpr (Mode == 0) {
        return from;
    } else {
        return Piece::half(to, from);
    }
}

// A block of exactly FullW x FullH pixels with every row held in registers: the snapshots of C
// (read from the canvas) and of D (exchanged) never go through memory. Reads and writes happen
// in the same order as in moveBlockRows, so the canvas ends the same.
template <int Mode, bool ReadCanvas, bool Swap, int FullW, int FullH, typename Piece>
[[gnu::always_inline]] inline void moveHeldBlock(const BlockRect& d, const BlockRect& c,
                                                 const PixelPlane target, const PixelPlane source) {
    constexpr int pieces = FullW / Piece::pixels;
    constexpr int step = Piece::pixels;
    using Value = typename Piece::Value;
    // Rows are reached from the blocks' top-left pixels by whole strides.
    std::uint32_t* const atC = target.at(c.x0, c.y0);
    std::uint32_t* const atD = target.at(d.x0, d.y0);
    const std::uint32_t* const fromC = source.at(c.x0, c.y0);
    const std::int64_t stride = target.stride;
    Value savedC[ReadCanvas ? FullH : 1][pieces];
    Value savedD[Swap ? FullH : 1][pieces];
    if constexpr (ReadCanvas) {
        for (int r = 0; r < FullH; ++r)
            for (int q = 0; q < pieces; ++q) savedC[r][q] = Piece::load(atC + r * stride + q * step);
    }
    if constexpr (Swap) {
        for (int r = 0; r < FullH; ++r)
            for (int q = 0; q < pieces; ++q) savedD[r][q] = Piece::load(atD + r * stride + q * step);
    }
    for (int r = 0; r < FullH; ++r) {
        for (int q = 0; q < pieces; ++q) {
            std::uint32_t* to = atD + r * stride + q * step;
            Value from;
            if constexpr (ReadCanvas) {
                from = savedC[r][q];
            } else {
                from = Piece::load(fromC + r * source.stride + q * step);
            }
            Value old{};
            if constexpr (Mode != 0) old = Swap ? savedD[r][q] : Piece::load(to);
            Piece::store(to, movePiece<Mode, Piece>(old, from));
        }
    }
    if constexpr (Swap) {
        for (int r = 0; r < FullH; ++r) {
            for (int q = 0; q < pieces; ++q) {
                std::uint32_t* to = atC + r * stride + q * step;
                Value old{};
                if constexpr (Mode != 0) old = Piece::load(to);
                Piece::store(to, movePiece<Mode, Piece>(old, savedD[r][q]));
            }
        }
    }
}

// FullW and FullH > 0 are the layer's block size known at compile time: blocks of that size
// (all but those cut at the region's edge) run as fixed-length code.
template <int Mode, bool ReadCanvas, bool Swap, int FullW, int FullH>
[[gnu::always_inline]] inline void moveBlockLocal(const BlockModifier& m, const BlockRect& d,
                                                  const BlockRect& c, const PixelPlane target,
                                                  const PixelPlane source) {
    const int w = c.x1 - c.x0 + 1;
    const int h = c.y1 - c.y0 + 1;
    if constexpr (FullH > 0) {
        using Piece = HeldPiece<Mode, FullW>;
        if constexpr (!std::is_void_v<Piece>) {
            if (w == FullW && h == FullH)
                return moveHeldBlock<Mode, ReadCanvas, Swap, FullW, FullH, Piece>(d, c, target, source);
        }
        if (h == FullH)
            return moveBlockRows<Mode, ReadCanvas, Swap, FullW, FullH>(m, d, c, target, source, w, h);
    }
    moveBlockRows<Mode, ReadCanvas, Swap, FullW, 0>(m, d, c, target, source, w, h);
}

// moveBlockLocal out of line, for the blocks that a loop over full FullW x FullH blocks sends
// elsewhere (those cut at the region's edge): the loop then keeps its values in registers.
template <int Mode, bool ReadCanvas, bool Swap, int FullW, int FullH>
[[gnu::noinline]] void moveBlockOutOfLine(const BlockModifier& m, const BlockRect& d, const BlockRect& c,
                                          const PixelPlane target, const PixelPlane source) {
    moveBlockLocal<Mode, ReadCanvas, Swap, FullW, FullH>(m, d, c, target, source);
}

// The moves of `count` instances in order: full blocks held in registers inline, any other
// block out of line. The planes come by value, so their pointers and strides stay in registers
// (pixel stores may alias anything, and would otherwise make the compiler read them again).
template <int Mode, bool ReadCanvas, bool Swap, int FullW, int FullH, typename Blocks>
void moveBlocksLocal(const BlockModifier& m, const Blocks* blocks, int count, const PixelPlane target,
                     const PixelPlane source) {
    using Piece = HeldPiece<Mode, FullW>;
    for (int k = 0; k < count; ++k) {
        const BlockRect& c = blocks[k].c;
        const BlockRect& d = blocks[k].d;
        if constexpr (FullH > 0 && !std::is_void_v<Piece>) {
            if (c.x1 - c.x0 == FullW - 1 && c.y1 - c.y0 == FullH - 1) {
                moveHeldBlock<Mode, ReadCanvas, Swap, FullW, FullH, Piece>(d, c, target, source);
                continue;
            }
        }
        moveBlockOutOfLine<Mode, ReadCanvas, Swap, FullW, FullH>(m, d, c, target, source);
    }
}

}  // namespace block_moves
