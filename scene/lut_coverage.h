// LutCoverage: applies a layer's single colour-table modifier to all its blocks in one sweep.
// When the modifier reads the canvas, a pixel covered by k blocks ends as the table applied k
// times whatever the blocks' order, so it suffices to count the blocks over every pixel (row
// difference counts summed along each row) and to look the pixel up in the k-th power of the
// table. That needs a table that works on each channel alone, which begin() checks.
#pragma once

#include <cstdint>

#include "image/owned_array.h"
#include "scene/block_rect.h"
#include "scene/quad_lanes.h"

class Image32;
struct LutModifier;

class LutCoverage {
  public:
    // Readies the counters for the region; false when the table mixes channels, the counts
    // could overflow or their memory is refused, so that the caller applies the blocks one by one.
    bool begin(const LutModifier& lut, int instances, int x0, int y0, int x1, int y1);
    // Counts one block (inside the region).
    void add(const BlockRect& c) {
        const int stride = width_ + 1;
        std::uint16_t* row = counts_.data() + (c.y0 - y0_) * stride;
        const int a = c.x0 - x0_;
        const int b = c.x1 + 1 - x0_;
        for (int y = c.y0; y <= c.y1; ++y, row += stride) {
            ++row[a];
            --row[b];
        }
    }
    // Writes every covered pixel and leaves the counters at zero for the next step.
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
    int sumRow(std::uint16_t* counts) const;
    void applyRowInPlace(std::uint32_t* row, const std::uint16_t* counts, int width) const;
    void applyRow(std::uint32_t* out, const std::uint32_t* in, const std::uint16_t* counts, bool compound);

    OwnedArray<std::uint16_t> counts_;      // (width + 1) x height row differences, zero between steps
    OwnedArray<std::uint32_t> powers_;      // cachedLevels + 1 levels
    std::uint8_t once_[channelEntries] = {};  // the table itself per channel, as channel values
    int builtLevels_ = 0;
    bool wideLanes_ = instance_layout::processorHasQuadLanes();  // sumRow's 256-bit form
    int x0_ = 0;
    int y0_ = 0;
    int width_ = 0;
    int height_ = 0;
};
