#include "reference_scene.h"

#include "image/image32.h"
#include "image/image_geometry.h"
#include "scene/layer_modifier.h"
#include "scene/layer_rendering.h"
#include "scene/scene.h"
#include "scene/scene_layer.h"
#include "shared/frame_clock.h"

namespace reference {

namespace {

void mixRowPlain(std::uint32_t* dst, const ChannelTriple& keep, const std::uint32_t* src,
                 const ChannelTriple& take, int width);
void applyBlock(const BlockModifier& m, const BlockRect& d, const BlockRect& c, Image32& target,
                const Image32& source, Image32* scratchA, Image32* scratchB);
void applyBit(const BitModifier& m, Image32& target, const Image32& read, const BlockRect& r);
void applyLut(const LutModifier& m, Image32& target, const Image32& read, const BlockRect& r);

std::uint32_t clampChannel(std::int32_t v) {
    return static_cast<std::uint32_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
}

ChannelTriple keepTables(const BlockModifier& m) {
    return {m.mixTables.keepRed.data(), m.mixTables.keepGreen.data(), m.mixTables.keepBlue.data()};
}
ChannelTriple takeTables(const BlockModifier& m) {
    return {m.mixTables.takeRed.data(), m.mixTables.takeGreen.data(), m.mixTables.takeBlue.data()};
}

// Rows of `from` at rectangle `r` table-mixed onto the target at (toX, toY).
void mixRect(const BlockModifier& m, Image32& target, int toX, int toY, const Image32& from,
             const BlockRect& r) {
    const ChannelTriple keep = keepTables(m);
    const ChannelTriple take = takeTables(m);
    const int w = r.x1 - r.x0 + 1;
    for (int y = r.y0; y <= r.y1; ++y)
        mixRowPlain(target.row(toY + y - r.y0) + toX, keep, from.row(y) + r.x0, take, w);
}

// Moves `from`'s rectangle r onto the target at (toX, toY) by the modifier's mode.
void moveBlock(const BlockModifier& m, Image32& target, int toX, int toY, const Image32& from,
               const BlockRect& r) {
    switch (m.mixMode) {
        case 0:
            copyRect(target, toX, toY, from, r.x0, r.y0, r.x1, r.y1);
            return;
        case 1:
            blendHalfRect(target, toX, toY, from, r.x0, r.y0, r.x1, r.y1);
            return;
        default:
            mixRect(m, target, toX, toY, from, r);
            return;
    }
}

const Image32& readImage(std::int32_t readCanvas, const SceneLayer& layer) {
    return readCanvas ? *layer.target : *layer.source;
}

// Per-instance geometry: C is the instance's block clipped to the region, D (displaced kinds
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

// Walks the layer's instances in order, drawing random values as asked, and hands each
// instance whose blocks exist to `draw`.
template <typename Draw>
void forEachInstance(SceneLayer& layer, bool redraw, bool displaced, Draw&& draw) {
    const int count = layer.instanceCount();
    bool redrawPhases = redraw;
    bool redrawSteps = redraw;
    prepareArrays(layer, count, displaced, redrawPhases, redrawSteps);
    AxisTrack& tx = layer.trackX;
    AxisTrack& ty = layer.trackY;
    InstanceBlocks b{};
    for (int i = 0; i < count; ++i) {
        if (redrawPhases) tx.drawPhase(i);
        tx.sourceInterval(i, b.c.x0, b.c.x1);
        if (redrawPhases) ty.drawPhase(i);
        ty.sourceInterval(i, b.c.y0, b.c.y1);
        if (displaced) {
            const int u = tx.stepFor(redrawSteps, i);
            const int v = ty.stepFor(redrawSteps, i);
            const bool okX = tx.shiftAndClip(u, b.c.x0, b.c.x1, b.d.x0, b.d.x1);
            const bool okY = ty.shiftAndClip(v, b.c.y0, b.c.y1, b.d.y0, b.d.y1);
            if (!okX || !okY) continue;
        }
        draw(b);
    }
}

void mixRowPlain(std::uint32_t* dst, const ChannelTriple& keep, const std::uint32_t* src,
                 const ChannelTriple& take, int width) {
    for (int x = 0; x < width; ++x) {
        const std::uint32_t p = dst[x];
        const std::uint32_t q = src[x];
        const std::uint32_t r = clampChannel(keep.red[(p >> 16) & 0xFF] + take.red[(q >> 16) & 0xFF]);
        const std::uint32_t g = clampChannel(keep.green[(p >> 8) & 0xFF] + take.green[(q >> 8) & 0xFF]);
        const std::uint32_t b = clampChannel(keep.blue[p & 0xFF] + take.blue[q & 0xFF]);
        dst[x] = r * 65536 + g * 256 + b;
    }
}

void applyBlock(const BlockModifier& m, const BlockRect& d, const BlockRect& c, Image32& target,
                const Image32& source, Image32* scratchA, Image32* scratchB) {
    const Image32* block = &source;
    if (m.readCanvas) {
        if (!scratchA) return;
        copyRect(*scratchA, c.x0, c.y0, target, c.x0, c.y0, c.x1, c.y1);
        block = scratchA;
    }
    if (m.swap) {
        if (!scratchB) return;
        copyRect(*scratchB, d.x0, d.y0, target, d.x0, d.y0, d.x1, d.y1);  // save the destination
        moveBlock(m, target, d.x0, d.y0, *block, c);
        moveBlock(m, target, c.x0, c.y0, *scratchB, d);
        return;
    }
    moveBlock(m, target, d.x0, d.y0, *block, c);
}

void applyBit(const BitModifier& m, Image32& target, const Image32& read, const BlockRect& r) {
    for (int y = r.y0; y <= r.y1; ++y) {
        std::uint32_t* out = target.row(y);
        const std::uint32_t* in = read.row(y);
        for (int x = r.x0; x <= r.x1; ++x) out[x] = m.apply(in[x]);
    }
}

void applyLut(const LutModifier& m, Image32& target, const Image32& read, const BlockRect& r) {
    for (int y = r.y0; y <= r.y1; ++y) {
        std::uint32_t* out = target.row(y);
        const std::uint32_t* in = read.row(y);
        for (int x = r.x0; x <= r.x1; ++x) out[x] = m.apply(in[x]);
    }
}

void blocksKind(SceneLayer& layer, bool redraw) {
    if (layer.modifiers[0]->record() != ModifierRecord::Block) return;
    const auto& m = *static_cast<const BlockModifier*>(layer.modifiers[0]);
    forEachInstance(layer, redraw, true, [&](const InstanceBlocks& b) {
        applyBlock(m, b.d, b.c, *layer.target, *layer.source, layer.scratchA, layer.scratchB);
    });
}

void inPlaceKind(SceneLayer& layer, bool redraw) {
    const int n = layer.countModifiers();
    forEachInstance(layer, redraw, false, [&](const InstanceBlocks& b) {
        for (int j = 0; j < n; ++j) {
            const LayerModifier* m = layer.modifiers[j];
            if (m->record() == ModifierRecord::Lut) {
                const auto& lut = *static_cast<const LutModifier*>(m);
                applyLut(lut, *layer.target, readImage(lut.readCanvas, layer), b.c);
            } else if (m->record() == ModifierRecord::Bit) {
                const auto& bit = *static_cast<const BitModifier*>(m);
                applyBit(bit, *layer.target, readImage(bit.readCanvas, layer), b.c);
            }
        }
    });
}

void mixedKind(SceneLayer& layer, bool redraw) {
    const int n = layer.countModifiers();
    forEachInstance(layer, redraw, true, [&](const InstanceBlocks& b) {
        for (int j = 0; j < n; ++j) {
            const LayerModifier* m = layer.modifiers[j];
            switch (m->type) {
                case bitInPlace:
                case bitDisplaced: {
                    if (m->record() != ModifierRecord::Bit) break;
                    const auto& bit = *static_cast<const BitModifier*>(m);
                    applyBit(bit, *layer.target, readImage(bit.readCanvas, layer),
                             m->type == bitInPlace ? b.c : b.d);
                    break;
                }
                case lutInPlace:
                case lutDisplaced: {
                    if (m->record() != ModifierRecord::Lut) break;
                    const auto& lut = *static_cast<const LutModifier*>(m);
                    applyLut(lut, *layer.target, readImage(lut.readCanvas, layer),
                             m->type == lutInPlace ? b.c : b.d);
                    break;
                }
                case blockMove: {
                    if (m->record() != ModifierRecord::Block) break;
                    applyBlock(*static_cast<const BlockModifier*>(m), b.d, b.c, *layer.target, *layer.source,
                               layer.scratchA, layer.scratchB);
                    break;
                }
                default:
                    break;
            }
        }
    });
}

}  // namespace

void renderLayer(SceneLayer& layer, bool redraw) {
    if (!layer.source || !layer.target) return;
    const int n = layer.countModifiers();
    if (n > 0) {
        const int b = layer.countBlockModifiers();
        const int d = layer.countDisplacedModifiers();
        if (n == 1 && b == 1) {
            blocksKind(layer, redraw);
        } else if (b > 0 || d > 0) {
            mixedKind(layer, redraw);
        } else {
            inPlaceKind(layer, redraw);
        }
    }
    layer.tint.blendRect(*layer.target, *layer.source, layer.trackX.lo, layer.trackY.lo, layer.trackX.hi,
                         layer.trackY.hi);
}

void advanceAll(Scene& scene) {
    const std::int32_t now = FrameClock::nowMs();
    const std::int32_t stepMs = elapsedMs(now, scene.lastStepMs);
    scene.lastStepMs = now;
    const double dt = stepMs * 0.001;
    double shiftX = 0.0;
    double shiftY = 0.0;
    bool moved = false;
    for (SceneLayer* layer : scene.layers) {
        if (!layer) continue;
        moved = layer->advance(dt, shiftX, shiftY, moved);
        renderLayer(*layer, scene.reseedPending != 0);
    }
    scene.reseedPending = 0;
}

}  // namespace reference
