// The pixel layouts of surfaces and displays, with their sizes and channel masks.
#pragma once

#include <cstdint>

#include "platform/portable/types.h"

namespace portable {

// Pixel layouts of the display and of surfaces. Palette8 uses the host's fixed palette.
enum class PixelLayout : std::uint8_t {
    Palette8,  // 8 bits, palette index
    Rgb555,    // 16 bits, x-5-5-5, masks 0x7C00 0x03E0 0x001F
    Rgb565,    // 16 bits, 5-6-5, masks 0xF800 0x07E0 0x001F
    Rgb888,    // 24 bits, bytes blue, green, red
    Xrgb8888,  // 32 bits, red high: masks 0xFF0000 0xFF00 0xFF
    Xbgr8888,  // 32 bits, red low:  masks 0xFF 0xFF00 0xFF0000
};

int bitsPerPixel(PixelLayout layout);   // 8, 16, 16, 24, 32, 32
int bytesPerPixel(PixelLayout layout);  // 1, 2, 2, 3, 4, 4
void channelMasks(PixelLayout layout, DWORD& red, DWORD& green, DWORD& blue);  // zero for Palette8

}  // namespace portable
