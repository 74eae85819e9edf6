#include "scene/layer_rendering.h"

#include <cstring>

#include "image/image32.h"
#include "image/image_geometry.h"
#include "scene/instance_walk.h"
#include "scene/layer_modifier.h"
#include "scene/lut_coverage.h"
#include "scene/scene_layer.h"

namespace {

std::uint32_t clampChannel(std::int32_t v) { return static_cast<std::uint32_t>(v < 0 ? 0 : (v > 255 ? 255 : v)); }

ChannelTriple keepTables(const BlockModifier& m) {
    return {m.mixTables.keepRed.data(), m.mixTables.keepGreen.data(), m.mixTables.keepBlue.data()};
}
ChannelTriple takeTables(const BlockModifier& m) {
    return {m.mixTables.takeRed.data(), m.mixTables.takeGreen.data(), m.mixTables.takeBlue.data()};
}

const Image32& readImage(std::int32_t readCanvas, const SceneLayer& layer) {
    return readCanvas ? *layer.target : *layer.source;
}

// Per-instance blocks: C is the instance's block clipped to the region, D (displaced kinds
// only) C moved by the instance's steps and cut at the region's edge.
struct InstanceBlocks {
    BlockRect c;
    BlockRect d;
};

// Grows the track arrays for `count` instances; reports which random values must be drawn anew.
void prepareArrays(SceneLayer& layer, int count, bool displaced, bool& redrawPhases, bool& redrawSteps) {
    AxisTrack& tx = layer.trackX;
    AxisTrack& ty = layer.trackY;
    if (count > tx.phases.count()) {
        AxisTrack::resizeTo(tx.phases, count);
        AxisTrack::resizeTo(ty.phases, count);
        redrawPhases = true;
    }
    if (displaced && count > tx.steps.count()) {
        AxisTrack::resizeTo(tx.steps, count);
        AxisTrack::resizeTo(ty.steps, count);
        redrawSteps = true;
    }
}

// Draws every random value the instances need, in instance order: X phase, Y phase, then (for
// the displaced kinds) X step and Y step, each from its own generator.
void redrawValues(SceneLayer& layer, int count, bool phases, bool steps) {
    AxisTrack& tx = layer.trackX;
    AxisTrack& ty = layer.trackY;
    for (int i = 0; i < count; ++i) {
        if (phases) {
            tx.drawPhase(i);
            ty.drawPhase(i);
        }
        if (steps) {
            tx.stepFor(true, i);
            ty.stepFor(true, i);
        }
    }
}

// Instances are laid out in batches: the geometry of a batch depends on no pixel, so all of
// it is computed first and the batch's blocks are drawn afterwards, in instance order, which
// keeps the two kinds of work in separate tight loops.
constexpr int batchSize = 64;

// Walks the layer's instances in order and hands each whose blocks exist to `draw`. Random
// values are drawn first (each generator is independent, so drawing them ahead of the walk
// gives the same values as drawing them instance by instance).
template <bool Displaced, typename Draw>
void forEachInstance(SceneLayer& layer, bool redraw, Draw&& draw) {
    const int count = layer.instanceCount();
    if (count <= 0) return;
    bool redrawPhases = redraw;
    bool redrawSteps = redraw;
    prepareArrays(layer, count, Displaced, redrawPhases, redrawSteps);
    if (redrawPhases || (Displaced && redrawSteps)) redrawValues(layer, count, redrawPhases, Displaced && redrawSteps);

    const AxisTrack& tx = layer.trackX;
    const AxisTrack& ty = layer.trackY;
    const InstanceWalk wx(tx);
    const InstanceWalk wy(ty);
    const std::int16_t* stepsX = tx.steps.data();
    const std::int16_t* stepsY = ty.steps.data();
    InstanceBlocks batch[batchSize];
    for (int begin = 0; begin < count; begin += batchSize) {
        const int end = count - begin < batchSize ? count : begin + batchSize;
        int filled = 0;
        for (int i = begin; i < end; ++i) {
            InstanceBlocks& b = batch[filled];
            wx.sourceInterval(i, b.c.x0, b.c.x1);
            wy.sourceInterval(i, b.c.y0, b.c.y1);
            if constexpr (Displaced) {
                const bool okX = wx.shiftAndClip(stepsX[i], b.c.x0, b.c.x1, b.d.x0, b.d.x1);
                const bool okY = wy.shiftAndClip(stepsY[i], b.c.y0, b.c.y1, b.d.y0, b.d.y1);
                if (!(okX & okY)) continue;
            }
            ++filled;
        }
        for (int k = 0; k < filled; ++k) draw(batch[k]);
    }
}

// ---- block moves, one row at a time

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
[[gnu::always_inline]] inline void storeQuad(std::uint32_t* p, PixelQuad v) { std::memcpy(p, &v, sizeof v); }

[[gnu::always_inline]] inline void copyRow(std::uint32_t* __restrict d, const std::uint32_t* __restrict s, int w) {
    int x = 0;
    for (; x + 4 <= w; x += 4) storeQuad(d + x, loadQuad(s + x));
    if (x < w) d[x] = s[x];
    if (x + 1 < w) d[x + 1] = s[x + 1];
    if (x + 2 < w) d[x + 2] = s[x + 2];
}

[[gnu::always_inline]] inline void halfRow(std::uint32_t* __restrict d, const std::uint32_t* __restrict s, int w) {
    int x = 0;
    for (; x + 4 <= w; x += 4) {
        const PixelQuad dv = loadQuad(d + x);
        const PixelQuad sv = loadQuad(s + x);
        storeQuad(d + x, ((sv >> 1) & 0x7F7F7Fu) + ((dv >> 1) & 0x7F7F7Fu) + (dv & 0x010101u));
    }
    if (x < w) d[x] = blendHalfPixel(d[x], s[x]);
    if (x + 1 < w) d[x + 1] = blendHalfPixel(d[x + 1], s[x + 1]);
    if (x + 2 < w) d[x + 2] = blendHalfPixel(d[x + 2], s[x + 2]);
}

// One row of `from` put onto the target row by mode (0 copy, 1 half blend, else table mix).
template <int Mode>
[[gnu::always_inline]] inline void moveRow(const BlockModifier& m, std::uint32_t* to, const std::uint32_t* from, int w) {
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
    for (int y = r.y0; y <= r.y1; ++y) moveRow<Mode>(m, target.row(toY + y - r.y0) + toX, from.row(y) + r.x0, w);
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

inline void gather(std::uint32_t* __restrict to, const PixelPlane& from, const BlockRect& r, int w) {
    for (int y = r.y0; y <= r.y1; ++y, to += w) copyRow(to, from.at(r.x0, y), w);
}

// One row of a block move. FullW > 0 is the layer's block width known at compile time: rows of
// that width (all but the blocks cut at the region's edge) run as fixed-length code.
template <int Mode, int FullW>
[[gnu::always_inline]] inline void moveRowOf(const BlockModifier& m, std::uint32_t* to, const std::uint32_t* from, int w) {
    if constexpr (FullW > 0) {
        if (w == FullW) return moveRow<Mode>(m, to, from, FullW);
    }
    moveRow<Mode>(m, to, from, w);
}

template <int FullW>
[[gnu::always_inline]] inline void gatherOf(std::uint32_t* __restrict to, const PixelPlane& from, const BlockRect& r, int w) {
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
[[gnu::always_inline]] inline void moveBlockRows(const BlockModifier& m, const BlockRect& d, const BlockRect& c,
                                                 const PixelPlane target, const PixelPlane source, int w, int h) {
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
    for (int r = 0; r < h; ++r) moveRowOf<Mode, FullW>(m, target.at(d.x0, d.y0 + r), block + r * blockStride, w);
    if constexpr (Swap) {
        for (int r = 0; r < h; ++r) moveRowOf<Mode, FullW>(m, target.at(c.x0, c.y0 + r), savedD + r * w, w);
    }
}

// FullW and FullH > 0 are the layer's block size known at compile time: blocks of that size
// (all but those cut at the region's edge) run as fixed-length code.
template <int Mode, bool ReadCanvas, bool Swap, int FullW, int FullH>
[[gnu::always_inline]] inline void moveBlockLocal(const BlockModifier& m, const BlockRect& d, const BlockRect& c,
                                                  const PixelPlane target, const PixelPlane source) {
    const int w = c.x1 - c.x0 + 1;
    const int h = c.y1 - c.y0 + 1;
    if constexpr (FullH > 0) {
        if (h == FullH) return moveBlockRows<Mode, ReadCanvas, Swap, FullW, FullH>(m, d, c, target, source, w, h);
    }
    moveBlockRows<Mode, ReadCanvas, Swap, FullW, 0>(m, d, c, target, source, w, h);
}

template <int Mode, bool ReadCanvas, bool Swap, int FullW, int FullH>
void renderBlocksLocal(SceneLayer& layer, const BlockModifier& m, bool redraw) {
    const PixelPlane target(*layer.target);
    const PixelPlane source(*layer.source);
    forEachInstance<true>(layer, redraw, [&](const InstanceBlocks& blocks) {
        moveBlockLocal<Mode, ReadCanvas, Swap, FullW, FullH>(m, blocks.d, blocks.c, target, source);
    });
}

template <int Mode, bool ReadCanvas, bool Swap>
void renderBlocksWith(SceneLayer& layer, const BlockModifier& m, bool redraw) {
    const int sizeX = layer.trackX.size;
    const int sizeY = layer.trackY.size;
    if (static_cast<std::int64_t>(sizeX) * sizeY <= localBlockPixels) {
        // Block shapes of the built-in picture and their near relatives get fixed-size code.
        if (sizeX == 2 && sizeY == 1) return renderBlocksLocal<Mode, ReadCanvas, Swap, 2, 1>(layer, m, redraw);
        if (sizeX == 8 && sizeY == 4) return renderBlocksLocal<Mode, ReadCanvas, Swap, 8, 4>(layer, m, redraw);
        if (sizeX == 4 && sizeY == 4) return renderBlocksLocal<Mode, ReadCanvas, Swap, 4, 4>(layer, m, redraw);
        return renderBlocksLocal<Mode, ReadCanvas, Swap, 0, 0>(layer, m, redraw);
    }
    Image32& target = *layer.target;
    const Image32& source = *layer.source;
    Image32* a = layer.scratchA;
    Image32* b = layer.scratchB;
    forEachInstance<true>(
        layer, redraw,
        [&](const InstanceBlocks& blocks) { moveBlock<Mode, ReadCanvas, Swap>(m, blocks.d, blocks.c, target, source, a, b); });
}

template <int Mode>
void renderBlocksMode(SceneLayer& layer, const BlockModifier& m, bool redraw) {
    const bool readCanvas = m.readCanvas != 0;
    const bool swap = m.swap != 0;
    if (readCanvas && swap) return renderBlocksWith<Mode, true, true>(layer, m, redraw);
    if (readCanvas) return renderBlocksWith<Mode, true, false>(layer, m, redraw);
    if (swap) return renderBlocksWith<Mode, false, true>(layer, m, redraw);
    renderBlocksWith<Mode, false, false>(layer, m, redraw);
}

}  // namespace

void mixRow(std::uint32_t* dst, const ChannelTriple& keep, const std::uint32_t* src, const ChannelTriple& take,
            int width) {
    for (int x = 0; x < width; ++x) {
        const std::uint32_t p = dst[x];
        const std::uint32_t q = src[x];
        const std::uint32_t r = clampChannel(keep.red[(p >> 16) & 0xFF] + take.red[(q >> 16) & 0xFF]);
        const std::uint32_t g = clampChannel(keep.green[(p >> 8) & 0xFF] + take.green[(q >> 8) & 0xFF]);
        const std::uint32_t b = clampChannel(keep.blue[p & 0xFF] + take.blue[q & 0xFF]);
        dst[x] = r * 65536 + g * 256 + b;
    }
}

void applyBlockModifier(const BlockModifier& m, const BlockRect& d, const BlockRect& c, Image32& target,
                        const Image32& source, Image32* scratchA, Image32* scratchB) {
    if ((m.readCanvas && !scratchA) || (m.swap && !scratchB)) return;
    const bool readCanvas = m.readCanvas != 0;
    const bool swap = m.swap != 0;
    auto run = [&](auto mode) {
        constexpr int Mode = decltype(mode)::value;
        if (readCanvas && swap) return moveBlock<Mode, true, true>(m, d, c, target, source, scratchA, scratchB);
        if (readCanvas) return moveBlock<Mode, true, false>(m, d, c, target, source, scratchA, scratchB);
        if (swap) return moveBlock<Mode, false, true>(m, d, c, target, source, scratchA, scratchB);
        moveBlock<Mode, false, false>(m, d, c, target, source, scratchA, scratchB);
    };
    switch (m.mixMode) {
        case 0: return run(std::integral_constant<int, 0>{});
        case 1: return run(std::integral_constant<int, 1>{});
        default: return run(std::integral_constant<int, 2>{});
    }
}

void applyBitModifier(const BitModifier& m, Image32& target, const Image32& read, const BlockRect& r) {
    for (int y = r.y0; y <= r.y1; ++y) {
        std::uint32_t* out = target.row(y);
        const std::uint32_t* in = read.row(y);
        for (int x = r.x0; x <= r.x1; ++x) out[x] = m.apply(in[x]);
    }
}

void applyLutRect(const LutModifier& m, Image32& target, const Image32& read, const BlockRect& r) {
    const std::int32_t* red = m.lutRed.data();
    const std::uint16_t* greenBlue = m.lutGreenBlue.data();
    for (int y = r.y0; y <= r.y1; ++y) {
        std::uint32_t* out = target.row(y);
        const std::uint32_t* in = read.row(y);
        for (int x = r.x0; x <= r.x1; ++x) {
            const std::uint32_t s = in[x];
            out[x] = static_cast<std::uint32_t>(red[(s >> 16) & 0xFF]) + greenBlue[s & 0xFFFF];
        }
    }
}

void renderBlocks(SceneLayer& layer, bool redraw) {
    if (layer.modifiers[0]->record() != ModifierRecord::Block) return;
    const auto& m = *static_cast<const BlockModifier*>(layer.modifiers[0]);
    if ((m.readCanvas && !layer.scratchA) || (m.swap && !layer.scratchB)) return;
    switch (m.mixMode) {
        case 0: return renderBlocksMode<0>(layer, m, redraw);
        case 1: return renderBlocksMode<1>(layer, m, redraw);
        default: return renderBlocksMode<2>(layer, m, redraw);
    }
}

void renderInPlace(SceneLayer& layer, bool redraw) {
    const int n = layer.countModifiers();
    // One channel-separable colour table: every covered pixel ends as the table applied once per
    // covering block, which the coverage pass computes in one sweep over the region.
    if (n == 1 && layer.modifiers[0]->record() == ModifierRecord::Lut) {
        const auto& lut = *static_cast<const LutModifier*>(layer.modifiers[0]);
        LutCoverage& coverage = layer.coverage;
        if (coverage.begin(lut, layer.instanceCount(), layer.trackX.lo, layer.trackY.lo, layer.trackX.hi, layer.trackY.hi)) {
            forEachInstance<false>(layer, redraw, [&](const InstanceBlocks& b) { coverage.add(b.c); });
            coverage.apply(*layer.target, readImage(lut.readCanvas, layer), lut.readCanvas != 0);
            return;
        }
    }
    forEachInstance<false>(layer, redraw, [&](const InstanceBlocks& b) {
        for (int j = 0; j < n; ++j) {
            const LayerModifier* m = layer.modifiers[j];
            if (m->record() == ModifierRecord::Lut) {
                const auto& lut = *static_cast<const LutModifier*>(m);
                applyLutRect(lut, *layer.target, readImage(lut.readCanvas, layer), b.c);
            } else if (m->record() == ModifierRecord::Bit) {
                const auto& bit = *static_cast<const BitModifier*>(m);
                applyBitModifier(bit, *layer.target, readImage(bit.readCanvas, layer), b.c);
            }
        }
    });
}

void renderMixed(SceneLayer& layer, bool redraw) {
    const int n = layer.countModifiers();
    forEachInstance<true>(layer, redraw, [&](const InstanceBlocks& b) {
        for (int j = 0; j < n; ++j) {
            const LayerModifier* m = layer.modifiers[j];
            switch (m->type) {
                case bitInPlace:
                case bitDisplaced: {
                    if (m->record() != ModifierRecord::Bit) break;
                    const auto& bit = *static_cast<const BitModifier*>(m);
                    applyBitModifier(bit, *layer.target, readImage(bit.readCanvas, layer),
                                     m->type == bitInPlace ? b.c : b.d);
                    break;
                }
                case lutInPlace:
                case lutDisplaced: {
                    if (m->record() != ModifierRecord::Lut) break;
                    const auto& lut = *static_cast<const LutModifier*>(m);
                    applyLutRect(lut, *layer.target, readImage(lut.readCanvas, layer),
                                 m->type == lutInPlace ? b.c : b.d);
                    break;
                }
                case blockMove: {
                    if (m->record() != ModifierRecord::Block) break;
                    applyBlockModifier(*static_cast<const BlockModifier*>(m), b.d, b.c, *layer.target,
                                       *layer.source, layer.scratchA, layer.scratchB);
                    break;
                }
                default: break;
            }
        }
    });
}
