/*
 * Draws a layer's modifiers into its target image, one block instance after another or in batches.
 * renderBlocks turns the mode and flags of a single block modifier into template arguments, then
 * picks a path by block size. renderInPlace tries one coverage sweep for a lone colour table and
 * otherwise goes block by block. renderMixed chooses the operation and the rectangle for each
 * modifier by its type code. Reading the canvas instead of the source lets a block see what
 * earlier blocks drew, so instance order can then affect the picture.
 */
#include "scene/layer_rendering.h"

#include "image/image32.h"
#include "image/image_geometry.h"
#include "scene/block_moves.h"
#include "scene/instance_layout.h"
#include "scene/layer_modifier.h"
#include "scene/lut_coverage.h"
#include "scene/scene_layer.h"
#include "scene/wide_block_moves.h"

namespace {

using block_moves::moveBlock;
using block_moves::PixelPlane;
using instance_layout::forEachInstance;
using instance_layout::InstanceBlocks;

// A sum of two table entries can leave the byte range, and unclamped it would spill into the
// neighbouring channel: 150 + 120 = 270 becomes 255.
std::uint32_t clampChannel(std::int32_t v) {
    return static_cast<std::uint32_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
}

const Image32& readImage(std::int32_t readCanvas, const SceneLayer& layer) {
    return readCanvas ? *layer.target : *layer.source;
}

// FullW and FullH fix the block size at compile time; 0, 0 is passed for small blocks of any other
// shape.
template <int Mode, bool ReadCanvas, bool Swap, int FullW, int FullH>
void renderBlocksLocal(SceneLayer& layer, const BlockModifier& m, bool redraw) {
    const PixelPlane target(*layer.target);
    const PixelPlane source(*layer.source);
    instance_layout::forEachBatch<true>(layer, redraw, [&](const InstanceBlocks* blocks, int count) {
        block_moves::moveBlocksLocal<Mode, ReadCanvas, Swap, FullW, FullH>(m, blocks, count, target, source);
    });
}

// 8 x 4 blocks a batch at a time on the wide lanes.
void renderEightByFour(SceneLayer& layer, const BlockModifier& m, bool redraw) {
    const PixelPlane target(*layer.target);
    const PixelPlane source(*layer.source);
    instance_layout::forEachBatch<true>(layer, redraw, [&](const InstanceBlocks* blocks, int count) {
        block_moves::moveEightByFourBlocks(m, blocks, count, target, source);
    });
}

template <int Mode, bool ReadCanvas, bool Swap>
void renderBlocksWith(SceneLayer& layer, const BlockModifier& m, bool redraw) {
    const int sizeX = layer.trackX.size;
    const int sizeY = layer.trackY.size;
    // The product is taken in 64 bits because two large sizes can overflow an int: 65536 * 65536
    // is 2^32.
    if (static_cast<std::int64_t>(sizeX) * sizeY <= block_moves::localBlockPixels) {
        // Block shapes of the built-in picture and their near relatives get fixed-size code.
        if (sizeX == 2 && sizeY == 1)
            return renderBlocksLocal<Mode, ReadCanvas, Swap, 2, 1>(layer, m, redraw);
        if (sizeX == 8 && sizeY == 4) {
            // Both conditions are needed: the mode must have a wide version and the processor must
            // have the lanes. Otherwise the fixed 8 x 4 template does the same job.
            if (block_moves::hasEightByFourMoves(Mode) && processorHasWideLanes())
                return renderEightByFour(layer, m, redraw);
            return renderBlocksLocal<Mode, ReadCanvas, Swap, 8, 4>(layer, m, redraw);
        }
        if (sizeX == 4 && sizeY == 4)
            return renderBlocksLocal<Mode, ReadCanvas, Swap, 4, 4>(layer, m, redraw);
        return renderBlocksLocal<Mode, ReadCanvas, Swap, 0, 0>(layer, m, redraw);
    }
    Image32& target = *layer.target;
    const Image32& source = *layer.source;
    // Either scratch image may be null here. renderBlocks has already returned if readCanvas lacks
    // scratchA or swap lacks scratchB.
    Image32* a = layer.scratchA;
    Image32* b = layer.scratchB;
    forEachInstance<true>(layer, redraw, [&](const InstanceBlocks& blocks) {
        moveBlock<Mode, ReadCanvas, Swap>(m, blocks.d, blocks.c, target, source, a, b);
    });
}

// Any nonzero flag counts as set. Choosing among the four combinations once per layer keeps these
// tests out of the block loops.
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

// The destination row is an input as well as the output, so it must already hold the pixels to be
// kept. Bits 24-31 of both inputs are ignored and come out as zero.
void mixRow(std::uint32_t* dst, const ChannelTriple& keep, const std::uint32_t* src,
            const ChannelTriple& take, int width) {
    for (int x = 0; x < width; ++x) {
        const std::uint32_t p = dst[x];
        const std::uint32_t q = src[x];
        const std::uint32_t r = clampChannel(keep.red[(p >> 16) & 0xFF] + take.red[(q >> 16) & 0xFF]);
        const std::uint32_t g = clampChannel(keep.green[(p >> 8) & 0xFF] + take.green[(q >> 8) & 0xFF]);
        const std::uint32_t b = clampChannel(keep.blue[p & 0xFF] + take.blue[q & 0xFF]);
        // Each channel is at most 255 by now, so the sum can't carry between them: 255, 16, 1
        // gives 0xFF1001.
        dst[x] = r * 65536 + g * 256 + b;
    }
}

void applyBlockModifier(const BlockModifier& m, const BlockRect& d, const BlockRect& c, Image32& target,
                        const Image32& source, Image32* scratchA, Image32* scratchB) {
    // This entry point is also reached per instance from renderMixed, which doesn't check the
    // scratch images, so a modifier lacking one it needs draws nothing.
    if ((m.readCanvas && !scratchA) || (m.swap && !scratchB)) return;
    const bool readCanvas = m.readCanvas != 0;
    const bool swap = m.swap != 0;
    auto run = [&](auto mode) {
        // The mode travels in the argument's type, an integral_constant, which lets a runtime
        // switch supply a template argument.
        constexpr int Mode = decltype(mode)::value;
        if (readCanvas && swap)
            return moveBlock<Mode, true, true>(m, d, c, target, source, scratchA, scratchB);
        if (readCanvas) return moveBlock<Mode, true, false>(m, d, c, target, source, scratchA, scratchB);
        if (swap) return moveBlock<Mode, false, true>(m, d, c, target, source, scratchA, scratchB);
        moveBlock<Mode, false, false>(m, d, c, target, source, scratchA, scratchB);
    };
    switch (m.mixMode) {
        case 0:
            return run(std::integral_constant<int, 0>{});
        case 1:
            return run(std::integral_constant<int, 1>{});
        default:
            return run(std::integral_constant<int, 2>{});
    }
}

// Rectangle bounds are inclusive, so rows 2 to 5 are four rows, and an end below its start draws
// nothing. No clipping happens here; the rectangle must lie within both images. The two images may
// be the same, since each pixel depends only on the one at its own position.
void applyBitModifier(const BitModifier& m, Image32& target, const Image32& read, const BlockRect& r) {
    for (int y = r.y0; y <= r.y1; ++y) {
        std::uint32_t* out = target.row(y);
        const std::uint32_t* in = read.row(y);
        for (int x = r.x0; x <= r.x1; ++x) out[x] = m.apply(in[x]);
    }
}

// Gives the same result as LutModifier::apply, with the table pointers fetched once outside the
// loops. Pixel 0x102030 adds red[16] and greenBlue[0x2030]. Both tables must be complete, as the
// indices span their full size.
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
    // Only the first modifier is used, and the layer must have one. Its record is checked before
    // the cast below.
    if (layer.modifiers[0]->record() != ModifierRecord::Block) return;
    const auto& m = *static_cast<const BlockModifier*>(layer.modifiers[0]);
    if ((m.readCanvas && !layer.scratchA) || (m.swap && !layer.scratchB)) return;
    switch (m.mixMode) {
        case 0:
            return renderBlocksMode<0>(layer, m, redraw);
        case 1:
            return renderBlocksMode<1>(layer, m, redraw);
        default:
            return renderBlocksMode<2>(layer, m, redraw);
    }
}

void renderInPlace(SceneLayer& layer, bool redraw) {
    const int n = layer.countModifiers();
    // One channel-separable colour table: every covered pixel ends as the table applied once per
    // covering block, which the coverage pass computes in one sweep over the region.
    if (n == 1 && layer.modifiers[0]->record() == ModifierRecord::Lut) {
        const auto& lut = *static_cast<const LutModifier*>(layer.modifiers[0]);
        LutCoverage& coverage = layer.coverage;
        // The order is begin, add for each block, then apply. When begin refuses, no block has
        // been added or drawn, so the loop further down can do the whole job.
        if (coverage.begin(lut, layer.instanceCount(), layer.trackX.lo, layer.trackY.lo, layer.trackX.hi,
                           layer.trackY.hi)) {
            forEachInstance<false>(layer, redraw, [&](const InstanceBlocks& b) { coverage.add(b.c); });
            // The last argument says whether overlaps compound. Under three blocks a pixel takes
            // the table three times when reading the canvas, but only once when reading the
            // source.
            coverage.apply(*layer.target, readImage(lut.readCanvas, layer), lut.readCanvas != 0);
            return;
        }
    }
    // All modifiers run on one block before the next block starts, so a later modifier that reads
    // the canvas sees the earlier one's result. Block records are passed over here.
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
            // The type code selects the operation and whether it lands on the block itself (b.c)
            // or on the displaced one (b.d). Since that code can be changed after creation, each
            // case confirms the record before casting and skips the modifier on a mismatch.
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
                default:
                    break;
            }
        }
    });
}
