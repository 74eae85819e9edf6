// The block modifier's moves for 8 x 4 blocks on 256-bit lanes (AVX2): one register per block
// row, and for the blocks cut at the region's edge the first pixels of a register through a
// mask. The canvas ends exactly as with moveBlockLocal block by block.
#pragma once

#include "scene/block_moves.h"
#include "scene/instance_blocks.h"
#include "shared/processor_lanes.h"

namespace block_moves {

// The modes that have a form on the wide lanes: copy and half blend.
constexpr bool hasEightByFourMoves(int mixMode) {
    return mixMode == 0 || mixMode == 1;
}

// The moves of `count` instances in order, for a layer of 8 x 4 blocks whose modifier's mode
// hasEightByFourMoves. Call only where processorHasWideLanes: where the build has the wide
// lanes this runs their instructions (a build without them moves block by block).
void moveEightByFourBlocks(const BlockModifier& m, const instance_layout::InstanceBlocks* blocks, int count,
                           PixelPlane target, PixelPlane source);

}  // namespace block_moves
