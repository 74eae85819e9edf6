/*
 * Splits a colour reference into 8-bit channels, then either packs them into the layout's bit
 * fields or, for Palette8, scans the fixed palette for them. The way back goes through 0x00RRGGBB
 * and swaps the two outer bytes.
 */
#include "gdi_color.h"

namespace portable {

namespace {

struct Channels {
    std::uint32_t r, g, b;
};

Channels channelsOf(COLORREF color) {
    return Channels{color & 0xFFu, (color >> 8) & 0xFFu, (color >> 16) & 0xFFu};
}

// Index of the fixed-palette entry nearest to a colour (squared distance; first of equals).
DWORD nearestPaletteIndex(Channels c) {
    const std::uint32_t* palette = defaultPalette();
    DWORD best = 0;
    // Above the largest possible distance, 3 x 255 x 255 = 195075, so entry 0 is taken on the
    // first pass.
    std::uint32_t bestDistance = 0xFFFFFFFFu;
    for (DWORD i = 0; i < 256; ++i) {
        const int dr = static_cast<int>((palette[i] >> 16) & 0xFF) - static_cast<int>(c.r);
        const int dg = static_cast<int>((palette[i] >> 8) & 0xFF) - static_cast<int>(c.g);
        const int db = static_cast<int>(palette[i] & 0xFF) - static_cast<int>(c.b);
        const auto distance = static_cast<std::uint32_t>(dr * dr + dg * dg + db * db);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
            if (distance == 0) break;
        }
    }
    return best;
}

}  // namespace

DWORD nativeFromColorref(PixelLayout layout, COLORREF color) {
    const Channels c = channelsOf(color);
    switch (layout) {
        case PixelLayout::Palette8: return nearestPaletteIndex(c);
        case PixelLayout::Rgb555: return ((c.r >> 3) << 10) | ((c.g >> 3) << 5) | (c.b >> 3);
        // Green keeps 6 bits here: r 255, g 128, b 0 gives 31 << 11 | 32 << 5 | 0 = 0xFC00.
        case PixelLayout::Rgb565: return ((c.r >> 3) << 11) | ((c.g >> 2) << 5) | (c.b >> 3);
        case PixelLayout::Rgb888:
        case PixelLayout::Xrgb8888: return (c.r << 16) | (c.g << 8) | c.b;
        case PixelLayout::Xbgr8888: return (c.b << 16) | (c.g << 8) | c.r;
    }
    // Reached only by a layout value that matches no case above.
    return 0;
}

COLORREF colorrefFromNative(PixelLayout layout, DWORD value) {
    const std::uint32_t rgb = rgbFromNative(layout, value);
    return ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF);
}

}  // namespace portable
