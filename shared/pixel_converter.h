// PixelConverter: describes the work surface's RGB layout by its three channel masks and packs
// 8-bit red, green and blue into it, directly or through a 256-entry red table and a
// 65,536-entry green-blue table (v = redTable[r] | greenBlueTable[g << 8 | b]).
#pragma once

#include <cstdint>

#include "image/owned_array.h"

// Index of the lowest (highest) set bit, 0 when no bit is set.
int lowestSetBit(std::uint32_t v);
int highestSetBit(std::uint32_t v);

class PixelConverter {
  public:
    static constexpr int redEntries = 256;
    static constexpr int greenBlueEntries = 65536;

    int bitsPerPixel = 32;  // clamped to 16..32
    std::uint32_t redMask = 0;
    std::uint32_t greenMask = 0;
    std::uint32_t blueMask = 0;
    int redBits = 1;
    int greenBits = 1;
    int blueBits = 1;
    int redShift = 0;
    int redDrop = 7;
    int greenShift = 0;
    int greenDrop = 7;
    int blueShift = 0;
    int blueDrop = 7;
    int redMax = 1;
    int greenMax = 1;
    int blueMax = 1;
    int redLow = 0, redHigh = 0;
    int greenLow = 0, greenHigh = 0;
    int blueLow = 0, blueHigh = 0;
    OwnedArray<std::uint32_t> redTable{redEntries};              // entry i = pack(i, 0, 0)
    OwnedArray<std::uint32_t> greenBlueTable{greenBlueEntries};  // entry g*256+b = pack(0, g, b)

    // Starts as the standard 32-bit layout; the display set-up configures it for the surface.
    PixelConverter() { setStandard(32); }
    PixelConverter(const PixelConverter&) = delete;
    PixelConverter& operator=(const PixelConverter&) = delete;
    ~PixelConverter();

    void setMasks(int bits, std::uint32_t red, std::uint32_t green, std::uint32_t blue);
    // The layouts that need no tables: 16-bit 5-6-5, else 8-8-8 with red highest.
    void setStandard(int bits);
    bool isStandard() const;
    std::uint32_t pack(std::uint32_t red, std::uint32_t green, std::uint32_t blue) const {
        return ((red >> redDrop) << redShift) | ((green >> greenDrop) << greenShift) |
               ((blue >> blueDrop) << blueShift);
    }
    // Fills both tables; tables whose memory was refused when the converter was made are asked
    // for again. False when they still cannot be had.
    bool buildTables();
    // One canvas pixel (0x00RRGGBB) through the two tables.
    std::uint32_t lookup(std::uint32_t pixel) const {
        return redTable[static_cast<int>((pixel >> 16) & 0xFF)] |
               greenBlueTable[static_cast<int>(pixel & 0xFFFF)];
    }
};
