/*
 * Derives from three channel masks the drops and shifts with which pack places 8-bit colours, and
 * fills the lookup tables through pack. Masks come first: setMasks leaves the tables as they are,
 * so buildTables has to run after a change of layout before lookup follows it. setStandard goes
 * through setMasks with fixed masks, and isStandard compares against the same values.
 */
#include "shared/pixel_converter.h"

#include <algorithm>

int lowestSetBit(std::uint32_t v) {
    for (int bit = 0; bit < 32; ++bit) {
        if (v & (1u << bit)) return bit;
    }
    return 0;
}

int highestSetBit(std::uint32_t v) {
    for (int bit = 31; bit >= 0; --bit) {
        if (v & (1u << bit)) return bit;
    }
    return 0;
}

namespace {

// One channel's derived fields from its mask.
struct ChannelLayout {
    int low, high, bits, shift, drop, max;
};

ChannelLayout describeChannel(std::uint32_t mask) {
    ChannelLayout c{};
    c.low = std::clamp(lowestSetBit(mask), 0, 31);
    c.high = std::clamp(highestSetBit(mask), c.low, 31);
    // The mask 0x07E0 has low 5 and high 10, which gives 6 bits, drop 2 and max 63. The cap at 8
    // keeps the drop from going negative, since pack shifts by it.
    c.bits = std::clamp(c.high - c.low + 1, 1, 8);
    c.shift = c.low;
    c.drop = 8 - c.bits;
    c.max = 255 >> c.drop;
    return c;
}

}  // namespace

PixelConverter::~PixelConverter() {
    // The green-blue table goes first, then the red table.
    greenBlueTable.release();
    redTable.release();
}

void PixelConverter::setMasks(int bits, std::uint32_t red, std::uint32_t green, std::uint32_t blue) {
    bitsPerPixel = std::clamp(bits, 16, 32);
    redMask = red;
    greenMask = green;
    blueMask = blue;
    const ChannelLayout r = describeChannel(red);
    const ChannelLayout g = describeChannel(green);
    const ChannelLayout b = describeChannel(blue);
    redLow = r.low, redHigh = r.high, redBits = r.bits, redShift = r.shift, redDrop = r.drop, redMax = r.max;
    greenLow = g.low, greenHigh = g.high, greenBits = g.bits, greenShift = g.shift, greenDrop = g.drop,
    greenMax = g.max;
    blueLow = b.low, blueHigh = b.high, blueBits = b.bits, blueShift = b.shift, blueDrop = b.drop,
    blueMax = b.max;
}

void PixelConverter::setStandard(int bits) {
    bits = std::clamp(bits, 16, 32);
    if (bits == 16) {
        setMasks(bits, 0xF800, 0x07E0, 0x001F);
    } else {
        setMasks(bits, 0xFF0000, 0xFF00, 0xFF);
    }
}

bool PixelConverter::isStandard() const {
    if (bitsPerPixel == 16) return redMask == 0xF800 && greenMask == 0x07E0 && blueMask == 0x001F;
    if (bitsPerPixel == 24 || bitsPerPixel == 32)
        return redMask == 0xFF0000 && greenMask == 0xFF00 && blueMask == 0xFF;
    // The clamp in setMasks does not round, so a depth such as 20 gets here and is not standard,
    // whatever its masks.
    return false;
}

bool PixelConverter::buildTables() {
    // Both sizes are settled before an entry is written; tables already at full size are refilled
    // in place.
    if (redTable.count() != redEntries && !redTable.resize(redEntries)) return false;
    if (greenBlueTable.count() != greenBlueEntries && !greenBlueTable.resize(greenBlueEntries)) return false;
    for (std::uint32_t i = 0; i < redEntries; ++i) redTable[static_cast<int>(i)] = pack(i, 0, 0);
    for (std::uint32_t g = 0; g < 256; ++g) {
        // The index matches the low 16 bits of a canvas pixel: g = 2, b = 3 is entry 515, or
        // 0x0203.
        for (std::uint32_t b = 0; b < 256; ++b) greenBlueTable[static_cast<int>(g * 256 + b)] = pack(0, g, b);
    }
    return true;
}
