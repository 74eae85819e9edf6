// InstanceBlocks: the blocks of one laid-out instance.
#pragma once

#include "scene/block_rect.h"

namespace instance_layout {

// Per-instance blocks: C is the instance's block clipped to the region, D (displaced kinds
// only) C moved by the instance's steps and cut at the region's edge.
struct InstanceBlocks {
    BlockRect c;
    BlockRect d;
};

}  // namespace instance_layout
