// Colour matching between GDI colour references (0x00BBGGRR) and the native pixel values of each
// pixel layout, and reading and writing one native pixel in memory.
#pragma once

#include <cstdint>

#include "platform/portable/hosts/host.h"
#include "platform/portable/types.h"

namespace portable {

// The native value a layout uses for a colour: channels truncated to the layout's widths; for
// Palette8 the index of the nearest entry of the fixed palette.
DWORD nativeFromColorref(PixelLayout layout, COLORREF color);
// The colour a native value shows, each channel widened back to 8 bits (5 bits v become
// v << 3 | v >> 2, so black stays 0 and full white stays 255).
COLORREF colorrefFromNative(PixelLayout layout, DWORD value);
// The same colour as 0x00RRGGBB (inline: frame capture runs it for every pixel).
inline std::uint32_t rgbFromNative(PixelLayout layout, DWORD value) {
    const auto widen5 = [](std::uint32_t v) { return (v << 3) | (v >> 2); };
    const auto widen6 = [](std::uint32_t v) { return (v << 2) | (v >> 4); };
    switch (layout) {
        case PixelLayout::Palette8:
            return defaultPalette()[value & 0xFF] & 0xFFFFFFu;
        case PixelLayout::Rgb555:
            return (widen5((value >> 10) & 0x1F) << 16) | (widen5((value >> 5) & 0x1F) << 8) |
                   widen5(value & 0x1F);
        case PixelLayout::Rgb565:
            return (widen5((value >> 11) & 0x1F) << 16) | (widen6((value >> 5) & 0x3F) << 8) |
                   widen5(value & 0x1F);
        case PixelLayout::Rgb888:
        case PixelLayout::Xrgb8888:
            return value & 0xFFFFFFu;
        case PixelLayout::Xbgr8888:
            return ((value & 0xFF) << 16) | (value & 0xFF00) | ((value >> 16) & 0xFF);
    }
    return 0;
}

// One pixel in memory: 1, 2, 3 (blue, green, red bytes, lowest first) or 4 bytes, little-endian.
inline DWORD readNative(const std::uint8_t* pixel, int bytesPerPixel) {
    DWORD value = 0;
    for (int i = 0; i < bytesPerPixel; ++i) value |= static_cast<DWORD>(pixel[i]) << (8 * i);
    return value;
}

inline void writeNative(std::uint8_t* pixel, int bytesPerPixel, DWORD value) {
    for (int i = 0; i < bytesPerPixel; ++i) pixel[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// Pixel memory the layer draws into (a surface's, while a lock or a device context is out).
struct PixelTarget {
    std::uint8_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    int pitch = 0;
    PixelLayout layout = PixelLayout::Xrgb8888;
};

}  // namespace portable
