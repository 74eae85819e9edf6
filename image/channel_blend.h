// Per-channel cross-fade of a source image into a destination image through lookup tables:
// d = d * (1 - w) + s * w per channel, with three cheap weight sets (all 0: nothing, all 1.0:
// copy, all 0.5: half blend) that need no tables.
#pragma once

#include <cstdint>

#include "image/owned_array.h"

class Image32;

// Rounding of every table entry: step 0.1 towards zero, then truncate toward zero.
inline std::int32_t scaleToLevel(double x) {
    if (x > 0.1) {
        x -= 0.1;
    } else if (x < -0.1) {
        x += 0.1;
    }
    return static_cast<std::int32_t>(x);
}

// Six 256-entry tables: entry i is scaleToLevel(i * factor), unclamped.
struct ChannelScaleTables {
    static constexpr int levels = 256;
    OwnedArray<std::int32_t> takeRed{levels};
    OwnedArray<std::int32_t> takeGreen{levels};
    OwnedArray<std::int32_t> takeBlue{levels};
    OwnedArray<std::int32_t> keepRed{levels};
    OwnedArray<std::int32_t> keepGreen{levels};
    OwnedArray<std::int32_t> keepBlue{levels};

    // All six tables hold their 256 entries (a refused allocation leaves one empty).
    bool complete() const;
    // Fills the six tables; does nothing unless they are complete.
    void build(double keepR, double takeR, double keepG, double takeG, double keepB, double takeB);
    void buildUniform(double keep, double take) { build(keep, take, keep, take, keep, take); }
    // Element-wise copy of every table whose element count matches.
    void copyFrom(const ChannelScaleTables& other);
};

// The scale tables plus four packed tables that blend a whole pixel with four reads.
struct ChannelBlendTables {
    static constexpr int greenBlueEntries = 65536;
    ChannelScaleTables scale;
    OwnedArray<std::uint32_t> keepRedHigh{ChannelScaleTables::levels};  // clamped keepRed << 16
    OwnedArray<std::uint32_t> takeRedHigh{ChannelScaleTables::levels};  // clamped takeRed << 16
    OwnedArray<std::uint16_t> keepGreenBlue{greenBlueEntries};          // keepGreen[g] << 8 | keepBlue[b]
    OwnedArray<std::uint16_t> takeGreenBlue{greenBlueEntries};          // takeGreen[g] << 8 | takeBlue[b]

    // All ten tables hold their entries; a set made with one missing is never used.
    bool complete() const;
    void build(double weightRed, double weightGreen, double weightBlue);
    // Clips the source rectangle against both images and blends it at (dstX, dstY).
    void blendClipped(Image32& dst, std::int32_t dstX, std::int32_t dstY, const Image32& src,
                      std::int32_t srcLeft, std::int32_t srcTop, std::int32_t srcRight,
                      std::int32_t srcBottom) const;
    // Blends an already clipped rectangle.
    void blendUnclipped(Image32& dst, std::int32_t dstX, std::int32_t dstY, const Image32& src,
                        std::int32_t srcLeft, std::int32_t srcTop, std::int32_t srcRight,
                        std::int32_t srcBottom) const;
};

class ChannelBlend {
  public:
    ChannelBlendTables* tables = nullptr;  // owned; tables of the last triple that needed them
    double weightRed = 0.0;
    double weightGreen = 0.0;
    double weightBlue = 0.0;

    ChannelBlend() = default;
    ChannelBlend(const ChannelBlend&) = delete;
    ChannelBlend& operator=(const ChannelBlend&) = delete;
    ~ChannelBlend() { releaseTables(); }

    void setWeights(double red, double green, double blue);
    // Blends the rectangle at the same position in both images (unclipped).
    void blendRect(Image32& dst, const Image32& src, std::int32_t left, std::int32_t top, std::int32_t right,
                   std::int32_t bottom) const;
    // Blends a source rectangle at a destination position, clipped against both images.
    void blendAt(Image32& dst, std::int32_t dstX, std::int32_t dstY, const Image32& src, std::int32_t srcLeft,
                 std::int32_t srcTop, std::int32_t srcRight, std::int32_t srcBottom) const;
    void releaseTables();

    // Counts table builds; lets callers see that an unchanged triple rebuilt nothing.
    int buildCount() const { return builds_; }

  private:
    enum class Path { Nothing, Copy, Half, Table };
    Path choosePath() const;
    int builds_ = 0;
};
