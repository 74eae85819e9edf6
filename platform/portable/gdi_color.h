// Colour matching between GDI colour references (0x00BBGGRR) and the native pixel values of each
// pixel layout, and reading and writing one native pixel in memory.
#pragma once

#include <cstdint>

#include "host.h"
#include "types.h"

namespace portable {

// The native value a layout uses for a colour: channels truncated to the layout's widths; for
// Palette8 the index of the nearest entry of the fixed palette.
DWORD nativeFromColorref(PixelLayout layout, COLORREF color);
// The colour a native value shows, each channel widened back to 8 bits (5 bits v become
// v << 3 | v >> 2, so black stays 0 and full white stays 255).
COLORREF colorrefFromNative(PixelLayout layout, DWORD value);
// The same colour as 0x00RRGGBB.
std::uint32_t rgbFromNative(PixelLayout layout, DWORD value);

// One pixel in memory: 1, 2, 3 (blue, green, red bytes, lowest first) or 4 bytes, little-endian.
DWORD readNative(const std::uint8_t* pixel, int bytesPerPixel);
void writeNative(std::uint8_t* pixel, int bytesPerPixel, DWORD value);

// Pixel memory the layer draws into (a surface's, while a lock or a device context is out).
struct PixelTarget {
    std::uint8_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    int pitch = 0;
    PixelLayout layout = PixelLayout::Xrgb8888;
};

}  // namespace portable
