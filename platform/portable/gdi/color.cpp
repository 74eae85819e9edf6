#include "platform/portable/gdi/color.h"

namespace portable {

namespace {

struct Channels {
    std::uint32_t r, g, b;
};

Channels channelsOf(COLORREF color) {
    return Channels{color & 0xFFu, (color >> 8) & 0xFFu, (color >> 16) & 0xFFu};
}

// The levels each channel takes in the fixed palette: it is the product of 8 red, 8 green and 4
// blue levels (index bits rrrgggbb), so the nearest entry is the nearest level of each channel.
struct PaletteLevels {
    std::uint32_t red[8], green[8], blue[4];
};

const PaletteLevels& paletteLevels() {
    static const PaletteLevels levels = [] {
        const std::uint32_t* palette = defaultPalette();
        PaletteLevels l{};
        for (int i = 0; i < 8; ++i) l.red[i] = (palette[i << 5] >> 16) & 0xFF;
        for (int i = 0; i < 8; ++i) l.green[i] = (palette[i << 2] >> 8) & 0xFF;
        for (int i = 0; i < 4; ++i) l.blue[i] = palette[i] & 0xFF;
        return l;
    }();
    return levels;
}

// The nearest of `count` levels (the lowest of equals, as the whole-palette search would pick).
template <int Count>
DWORD nearestLevel(const std::uint32_t (&levels)[Count], std::uint32_t v) {
    DWORD best = 0;
    std::uint32_t bestDistance = 0xFFFFFFFFu;
    for (int i = 0; i < Count; ++i) {
        const std::uint32_t d = levels[i] > v ? levels[i] - v : v - levels[i];
        if (d < bestDistance) {
            bestDistance = d;
            best = static_cast<DWORD>(i);
        }
    }
    return best;
}

// Index of the fixed-palette entry nearest to a colour by squared distance, lowest index of
// equals. The distance is a sum over independent channels, so the channels can be matched apart.
DWORD nearestPaletteIndex(Channels c) {
    const PaletteLevels& l = paletteLevels();
    return (nearestLevel(l.red, c.r) << 5) | (nearestLevel(l.green, c.g) << 2) | nearestLevel(l.blue, c.b);
}

}  // namespace

DWORD nativeFromColorref(PixelLayout layout, COLORREF color) {
    const Channels c = channelsOf(color);
    switch (layout) {
        case PixelLayout::Palette8:
            return nearestPaletteIndex(c);
        case PixelLayout::Rgb555:
            return ((c.r >> 3) << 10) | ((c.g >> 3) << 5) | (c.b >> 3);
        case PixelLayout::Rgb565:
            return ((c.r >> 3) << 11) | ((c.g >> 2) << 5) | (c.b >> 3);
        case PixelLayout::Rgb888:
        case PixelLayout::Xrgb8888:
            return (c.r << 16) | (c.g << 8) | c.b;
        case PixelLayout::Xbgr8888:
            return (c.b << 16) | (c.g << 8) | c.r;
    }
    return 0;
}

COLORREF colorrefFromNative(PixelLayout layout, DWORD value) {
    const std::uint32_t rgb = rgbFromNative(layout, value);
    return ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF);
}

}  // namespace portable
