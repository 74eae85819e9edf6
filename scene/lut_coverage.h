// LutCoverage: applies a layer's single colour-table modifier to all its blocks in one sweep.
// When the modifier reads the canvas, a pixel covered by k blocks ends as the table applied k
// times whatever the blocks' order, so it suffices to count the blocks over every pixel and to
// look the pixel up in the k-th power of the table. That needs a table that works on each
// channel alone, which begin() checks.
//
// The counts come from a sweep down the region: the blocks are sorted by the row they start on
// and by the row after their last, and one row of column differences follows the sweep (a block
// adds +1 at its first column and -1 past its last while the sweep is inside it), whose running
// sums along the row are the counts of that row. So the counts never need more than one row.
#pragma once

#include <cstdint>

#include "image/owned_array.h"
#include "scene/block_rect.h"
#include "shared/processor_lanes.h"

class Image32;
struct LutModifier;

class LutCoverage {
  public:
    // Readies the counters for the region and for up to `instances` blocks; false when the table
    // mixes channels, the counts could overflow or their memory is refused, so that the caller
    // applies the blocks one by one.
    bool begin(const LutModifier& lut, int instances, int x0, int y0, int x1, int y1);
    // Notes one block (inside the region); at most begin's `instances` of them.
    void add(const BlockRect& c) {
        blocks_[added_++] = c;
        ++starting_[c.y0 - y0_];
        ++ending_[c.y1 + 1 - y0_];
    }
    // Writes every covered pixel and leaves the counters ready for the next step.
    void apply(Image32& target, const Image32& read, bool compound);

  private:
    static constexpr int cachedLevels = 64;  // powers kept as tables; higher ones are iterated
    static constexpr int channelEntries = 768;  // 256 red, 256 green, 256 blue
    // A level's channel entries and 256 unused: a level starts at its number times 4 KiB.
    static constexpr int levelEntries = 1024;
    // The k-th power as pixel parts: red entries already in bits 16-23, green in 8-15, blue 0-7.
    std::uint32_t* level(int k) { return powers_.data() + k * levelEntries; }
    void extendTo(int k);
    std::uint32_t lookUp(std::uint32_t p, int k);
    // A block's columns as the places of its column differences: +1 at `first`, -1 at `past`.
    struct Columns {
        std::int32_t first;
        std::int32_t past;
    };
    void sortByRows();
    void sweepTo(int row);
    int sumRow(const std::uint16_t* steps, std::uint16_t* counts) const;
    void applyRowInPlace(std::uint32_t* row, const std::uint16_t* counts, int width) const;
    void applyRow(std::uint32_t* out, const std::uint32_t* in, const std::uint16_t* counts, bool compound);

    OwnedArray<BlockRect> blocks_;     // the step's blocks in the order noted
    OwnedArray<int> starting_;         // per row: blocks starting there, then their start in `starts_`
    OwnedArray<int> ending_;           // per row: blocks whose last row is the one before, likewise
    OwnedArray<Columns> starts_;       // the blocks' columns by the row they start on
    OwnedArray<Columns> ends_;         // the same by the row after their last
    OwnedArray<std::uint16_t> steps_;  // column differences of the row swept (width + 1)
    OwnedArray<std::uint16_t> counts_;  // running counts of the row swept
    OwnedArray<std::uint32_t> powers_;      // cachedLevels + 1 levels
    std::uint8_t once_[channelEntries] = {};  // the table itself per channel, as channel values
    int builtLevels_ = 0;
    int added_ = 0;
    bool wideLanes_ = processorHasWideLanes();  // sumRow's 256-bit form
    int x0_ = 0;
    int y0_ = 0;
    int width_ = 0;
    int height_ = 0;
};
