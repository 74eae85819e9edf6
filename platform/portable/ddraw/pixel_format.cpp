// The pixel formats of surfaces: DDPIXELFORMAT records for each layout and back, and row pitch.
#include "platform/portable/ddraw/objects.h"

namespace portable {

namespace {

// Every layout a surface can have, for matching a DDPIXELFORMAT against.
constexpr PixelLayout allLayouts[] = {PixelLayout::Palette8, PixelLayout::Rgb555,   PixelLayout::Rgb565,
                                      PixelLayout::Rgb888,   PixelLayout::Xrgb8888, PixelLayout::Xbgr8888};

// Extra bytes at the end of every row.
constexpr int rowPadding = 16;

}  // namespace

void describePixelFormat(PixelLayout layout, DDPIXELFORMAT& format) {
    format = DDPIXELFORMAT{};
    format.dwSize = sizeof(DDPIXELFORMAT);
    format.dwFlags = DDPF_RGB;
    if (layout == PixelLayout::Palette8) format.dwFlags |= DDPF_PALETTEINDEXED8;
    format.dwRGBBitCount = static_cast<DWORD>(bitsPerPixel(layout));
    channelMasks(layout, format.dwRBitMask, format.dwGBitMask, format.dwBBitMask);
}

bool layoutFromPixelFormat(const DDPIXELFORMAT& format, PixelLayout& layout) {
    if (format.dwSize != sizeof(DDPIXELFORMAT)) return false;
    if (format.dwFlags & DDPF_PALETTEINDEXED8) {
        if (format.dwRGBBitCount != 8) return false;
        layout = PixelLayout::Palette8;
        return true;
    }
    if (!(format.dwFlags & DDPF_RGB) || (format.dwFlags & DDPF_ALPHAPIXELS)) return false;
    for (PixelLayout candidate : allLayouts) {
        if (candidate == PixelLayout::Palette8) continue;
        DWORD r = 0, g = 0, b = 0;
        channelMasks(candidate, r, g, b);
        if (format.dwRGBBitCount == static_cast<DWORD>(bitsPerPixel(candidate)) && format.dwRBitMask == r &&
            format.dwGBitMask == g && format.dwBBitMask == b) {
            layout = candidate;
            return true;
        }
    }
    return false;
}

int paddedPitch(int width, PixelLayout layout) {
    const int packed = width * bytesPerPixel(layout);
    return ((packed + 3) & ~3) + rowPadding;
}

}  // namespace portable
