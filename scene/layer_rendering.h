// The three ways a layer draws its blocks into the canvas:
//   renderBlocks   one block modifier: blocks moved, exchanged or blended to displaced positions
//   renderInPlace  colour tables or bit operations applied to the blocks where they are
//   renderMixed    any combination, with displaced variants
#pragma once

#include <cstdint>

#include "scene/block_rect.h"

class Image32;
class SceneLayer;
struct BitModifier;
struct BlockModifier;
struct LutModifier;

// The three 256-entry scale tables of one side of a table mix (red, green, blue).
struct ChannelTriple {
    const std::int32_t* red;
    const std::int32_t* green;
    const std::int32_t* blue;
};

void renderBlocks(SceneLayer& layer, bool redraw);
void renderInPlace(SceneLayer& layer, bool redraw);
void renderMixed(SceneLayer& layer, bool redraw);

// The block-to-block operation of a block modifier, from C onto D (and back when swapping).
void applyBlockModifier(const BlockModifier& m, const BlockRect& d, const BlockRect& c, Image32& target,
                        const Image32& source, Image32* scratchA, Image32* scratchB);
void applyBitModifier(const BitModifier& m, Image32& target, const Image32& read, const BlockRect& r);
void applyLutRect(const LutModifier& m, Image32& target, const Image32& read, const BlockRect& r);
// p = keep[p] + take[q] per channel, each sum clamped to 0..255.
void mixRow(std::uint32_t* dst, const ChannelTriple& keep, const std::uint32_t* src,
            const ChannelTriple& take, int width);
