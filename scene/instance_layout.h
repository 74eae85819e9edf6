// Laying out a layer's instances: growing the track arrays, drawing the random values and
// walking the instances' blocks (C, and for the displaced kinds D) in instance order.
#pragma once

#include <cstdint>

#include "scene/block_rect.h"
#include "scene/instance_blocks.h"
#include "scene/instance_lanes.h"
#include "scene/instance_quads.h"
#include "scene/instance_walk.h"
#include "scene/scene_layer.h"

namespace instance_layout {

// The register width the geometry runs on: two instances at a time, or four or eight where the
// processor has the lanes (ask processorHasWideLanes before choosing them; eight takes four
// where the drift positions are too far out for its integers). All give the same blocks.
enum class Lanes { two, four, eight };

inline Lanes widestLanes() { return processorHasWideLanes() ? Lanes::eight : Lanes::two; }

// Grows the track arrays for `count` instances; reports which random values must be drawn anew.
// All the arrays that must grow are replaced together or not at all: false, with every array as
// it was, when memory runs out (the layer then draws no blocks this step).
inline bool prepareArrays(SceneLayer& layer, int count, bool displaced, bool& redrawPhases,
                          bool& redrawSteps) {
    AxisTrack& tx = layer.trackX;
    AxisTrack& ty = layer.trackY;
    const bool growPhases = count > tx.phases.count() || count > ty.phases.count();
    const bool growSteps = displaced && (count > tx.steps.count() || count > ty.steps.count());
    OwnedArray<float> phasesX, phasesY;
    OwnedArray<std::int16_t> stepsX, stepsY;
    if (growPhases && !(phasesX.resize(count) && phasesY.resize(count))) return false;
    if (growSteps && !(stepsX.resize(count) && stepsY.resize(count))) return false;
    if (growPhases) {
        tx.phases.swap(phasesX);
        ty.phases.swap(phasesY);
        redrawPhases = true;
    }
    if (growSteps) {
        tx.steps.swap(stepsX);
        ty.steps.swap(stepsY);
        redrawSteps = true;
    }
    return true;
}

// Draws every random value the instances need, in instance order: X phase, Y phase, then (for
// the displaced kinds) X step and Y step, each from its own generator.
inline void redrawValues(SceneLayer& layer, int count, bool phases, bool steps) {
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

// Instance i's blocks into `b`; returns 1 when its blocks exist (D at least partly inside the
// region), else 0.
template <bool Displaced>
[[gnu::always_inline]] inline int layOutOne(const InstanceWalk& wx, const InstanceWalk& wy,
                                            const std::int16_t* stepsX, const std::int16_t* stepsY, int i,
                                            InstanceBlocks& b) {
    wx.sourceInterval(i, b.c.x0, b.c.x1);
    wy.sourceInterval(i, b.c.y0, b.c.y1);
    if constexpr (Displaced) {
        const bool okX = wx.shiftAndClip(stepsX[i], b.c.x0, b.c.x1, b.d.x0, b.d.x1);
        const bool okY = wy.shiftAndClip(stepsY[i], b.c.y0, b.c.y1, b.d.y0, b.d.y1);
        return okX & okY;
    }
    return 1;
}

#if defined(__SSE2__)
// Instances i and i + 1 laid out together: each is written at the next free place of `out`
// (which has room for both) and kept by advancing past it only when its blocks exist. Returns
// the number kept.
template <bool Displaced>
[[gnu::always_inline]] inline int layOutPair(const InstanceLanes& lx, const InstanceLanes& ly, int i,
                                             InstanceBlocks* out) {
    __m128d cx0, cx1, cy0, cy1;
    lx.sourceIntervals(i, cx0, cx1);
    ly.sourceIntervals(i, cy0, cy1);
    if constexpr (Displaced) {
        __m128d dx0, dx1, dy0, dy1;
        const __m128d inX = lx.shiftAndClip(i, cx0, cx1, dx0, dx1);
        const __m128d inY = ly.shiftAndClip(i, cy0, cy1, dy0, dy1);
        const int kept = _mm_movemask_pd(_mm_and_pd(inX, inY));
        InstanceBlocks& first = out[0];
        InstanceBlocks& second = out[kept & 1];
        // The second's C is stored after the first's D, so a dropped first is overwritten whole.
        InstanceLanes::storeRects(cx0, cy0, cx1, cy1, &first.c.x0, &second.c.x0);
        InstanceLanes::storeRects(dx0, dy0, dx1, dy1, &first.d.x0, &second.d.x0);
        return (kept & 1) + (kept >> 1);
    }
    InstanceLanes::storeRects(cx0, cy0, cx1, cy1, &out[0].c.x0, &out[1].c.x0);
    return 2;
}
#endif

// Walks the layer's instances in order and hands those whose blocks exist to `drawBatch`, a
// batch at a time, as (blocks, count) in instance order. Random values are drawn first (each
// generator is independent, so drawing them ahead of the walk gives the same values as drawing
// them instance by instance).
template <bool Displaced, typename DrawBatch>
void forEachBatch(SceneLayer& layer, bool redraw, DrawBatch&& drawBatch, Lanes lanes = widestLanes()) {
    const int count = layer.instanceCount();
    if (count <= 0) return;
    bool redrawPhases = redraw;
    bool redrawSteps = redraw;
    if (!prepareArrays(layer, count, Displaced, redrawPhases, redrawSteps)) return;
    if (redrawPhases || (Displaced && redrawSteps))
        redrawValues(layer, count, redrawPhases, Displaced && redrawSteps);

    const InstanceWalk wx(layer.trackX);
    const InstanceWalk wy(layer.trackY);
    const std::int16_t* stepsX = layer.trackX.steps.data();
    const std::int16_t* stepsY = layer.trackY.steps.data();
#if defined(__SSE2__)
    const InstanceLanes lx(layer.trackX);
    const InstanceLanes ly(layer.trackY);
#endif
    // The integer lanes hold block starts in 32 bits: far drift positions take the double lanes.
    if (lanes == Lanes::eight && !(fitsIntegerLanes(layer.trackX) && fitsIntegerLanes(layer.trackY)))
        lanes = Lanes::four;
    InstanceBlocks batch[batchSize + 1];  // one more: instances are stored before they are kept or dropped
    for (int begin = 0; begin < count; begin += batchSize) {
        const int end = count - begin < batchSize ? count : begin + batchSize;
        int filled = 0;
        int i = begin;
        if (lanes == Lanes::eight)
            filled = layOutEights(layer.trackX, layer.trackY, Displaced, begin, end, batch, i);
        if (lanes == Lanes::four || lanes == Lanes::eight)
            filled += layOutQuads(layer.trackX, layer.trackY, Displaced, i, end, batch + filled, i);
#if defined(__SSE2__)
        for (; i + 2 <= end; i += 2) filled += layOutPair<Displaced>(lx, ly, i, batch + filled);
#endif
        for (; i < end; ++i) filled += layOutOne<Displaced>(wx, wy, stepsX, stepsY, i, batch[filled]);
        drawBatch(static_cast<const InstanceBlocks*>(batch), filled);
    }
}

// forEachBatch handing the instances to `draw` one by one.
template <bool Displaced, typename Draw>
void forEachInstance(SceneLayer& layer, bool redraw, Draw&& draw, Lanes lanes = widestLanes()) {
    forEachBatch<Displaced>(
        layer, redraw,
        [&](const InstanceBlocks* blocks, int count) {
            for (int k = 0; k < count; ++k) draw(blocks[k]);
        },
        lanes);
}

}  // namespace instance_layout
