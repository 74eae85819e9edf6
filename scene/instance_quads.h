// Instance geometry four instances at a time, in the four double lanes of a 256-bit register
// (AVX2). The lanes run the very operations of the two-lane walk (InstanceLanes), so they give
// the same blocks bit for bit; only processors that have the lanes run them.
#pragma once

#include "scene/axis_track.h"
#include "scene/instance_blocks.h"

namespace instance_layout {

// Whether this processor has the 256-bit lanes; asked once.
bool processorHasQuadLanes();

// Lays out instances begin, begin + 1, ... four at a time while four remain before `end`,
// storing each kept instance at the next free place of `out` (which has room for every instance
// of the range) exactly as the two-lane walk does: with `displaced`, an instance is kept only
// when its D lies at least partly inside the region. Returns the number kept; `next` receives
// the first instance not laid out. Only for processors with the lanes.
int layOutQuads(const AxisTrack& tx, const AxisTrack& ty, bool displaced, int begin, int end,
                InstanceBlocks* out, int& next);

}  // namespace instance_layout
