// Laying out a layer's instances: growing the track arrays, drawing the random values and
// walking the instances' blocks (C, and for the displaced kinds D) in instance order.
#pragma once

#include <cstdint>

#include "scene/block_rect.h"
#include "scene/instance_walk.h"
#include "scene/scene_layer.h"

namespace instance_layout {

// Per-instance blocks: C is the instance's block clipped to the region, D (displaced kinds
// only) C moved by the instance's steps and cut at the region's edge.
struct InstanceBlocks {
    BlockRect c;
    BlockRect d;
};

// Grows the track arrays for `count` instances; reports which random values must be drawn anew.
inline void prepareArrays(SceneLayer& layer, int count, bool displaced, bool& redrawPhases,
                          bool& redrawSteps) {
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
    if (redrawPhases || (Displaced && redrawSteps))
        redrawValues(layer, count, redrawPhases, Displaced && redrawSteps);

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

}  // namespace instance_layout
