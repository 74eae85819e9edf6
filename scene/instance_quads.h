// Instance geometry on 256-bit registers (AVX2), for processors that have them: four instances
// at a time in double lanes, which run the very operations of the two-lane walk (InstanceLanes),
// or eight at a time in 32-bit integer lanes while the drift positions are small enough for
// integers to give the same values. Both give the blocks of the two-lane walk bit for bit.
#pragma once

#include "scene/axis_track.h"
#include "scene/instance_blocks.h"
#include "shared/processor_lanes.h"

namespace instance_layout {

// Lays out instances begin, begin + 1, ... four at a time while four remain before `end`,
// storing each kept instance at the next free place of `out` (which has room for every instance
// of the range) exactly as the two-lane walk does: with `displaced`, an instance is kept only
// when its D lies at least partly inside the region. Returns the number kept; `next` receives
// the first instance not laid out. Only for processors with the lanes.
int layOutQuads(const AxisTrack& tx, const AxisTrack& ty, bool displaced, int begin, int end,
                InstanceBlocks* out, int& next);

// Whether the eight integer lanes give the exact blocks of this axis: its block starts and
// coordinates must stay well inside 2^23 (phases lie in 0 .. 65536). At the picture's speeds the
// drift positions take days to pass 2^22; beyond it the double lanes take over.
inline bool fitsIntegerLanes(const AxisTrack& t) {
    constexpr int limit = 1 << 22;
    return t.position > -limit && t.position < limit && t.span > 0 && t.span < limit && t.size < limit &&
           t.lo > -limit && t.lo < limit && t.hi > -limit && t.hi < limit;
}

// layOutQuads on eight instances at a time in 32-bit integer lanes, for axes that both
// fitsIntegerLanes. The same blocks, kept and dropped alike.
int layOutEights(const AxisTrack& tx, const AxisTrack& ty, bool displaced, int begin, int end,
                 InstanceBlocks* out, int& next);

}  // namespace instance_layout
