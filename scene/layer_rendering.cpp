#include "scene/layer_rendering.h"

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
    InstanceBlocks b{};
    for (int i = 0; i < count; ++i) {
        wx.sourceInterval(i, b.c.x0, b.c.x1);
        wy.sourceInterval(i, b.c.y0, b.c.y1);
        if constexpr (Displaced) {
            const bool okX = tx.shiftAndClip(stepsX[i], b.c.x0, b.c.x1, b.d.x0, b.d.x1);
            const bool okY = ty.shiftAndClip(stepsY[i], b.c.y0, b.c.y1, b.d.y0, b.d.y1);
            if (!okX || !okY) continue;
        }
        draw(b);
    }
}

// ---- block moves, one row at a time

inline void copyRow(std::uint32_t* d, const std::uint32_t* s, int w) {
    for (int x = 0; x < w; ++x) d[x] = s[x];
}
inline void halfRow(std::uint32_t* d, const std::uint32_t* s, int w) {
    for (int x = 0; x < w; ++x) d[x] = blendHalfPixel(d[x], s[x]);
}

// Rectangle r of `from` moved onto the target at (toX, toY) by mode (0 copy, 1 half, else mix).
template <int Mode>
inline void moveRect(const BlockModifier& m, Image32& target, int toX, int toY, const Image32& from,
                     const BlockRect& r) {
    const int w = r.x1 - r.x0 + 1;
    if (w <= 0) return;
    for (int y = r.y0; y <= r.y1; ++y) {
        std::uint32_t* d = target.row(toY + y - r.y0) + toX;
        const std::uint32_t* s = from.row(y) + r.x0;
        if constexpr (Mode == 0) {
            copyRow(d, s, w);
        } else if constexpr (Mode == 1) {
            halfRow(d, s, w);
        } else {
            mixRow(d, keepTables(m), s, takeTables(m), w);
        }
    }
}

inline void snapshot(Image32& to, const Image32& from, const BlockRect& r) {
    const int w = r.x1 - r.x0 + 1;
    if (w <= 0) return;
    for (int y = r.y0; y <= r.y1; ++y) copyRow(to.row(y) + r.x0, from.row(y) + r.x0, w);
}

// The block modifier's operation with its flags fixed at compile time.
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

template <int Mode, bool ReadCanvas, bool Swap>
void renderBlocksWith(SceneLayer& layer, const BlockModifier& m, bool redraw) {
    Image32& target = *layer.target;
    const Image32& source = *layer.source;
    Image32* a = layer.scratchA;
    Image32* b = layer.scratchB;
    forEachInstance<true>(layer, redraw, [&](const InstanceBlocks& blocks) {
        moveBlock<Mode, ReadCanvas, Swap>(m, blocks.d, blocks.c, target, source, a, b);
    });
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
