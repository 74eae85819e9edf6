// The digit mosaic: the picture redrawn as one coloured digit per 8 x 16 cell.
#pragma once

#include <cstdint>

#include "image/lcg32.h"
#include "platform/win32.h"

class Image32;
class OffscreenSurface;

// Cell size of the mosaic: one character of the default font.
inline constexpr int mosaicCellWidth = 8;
inline constexpr int mosaicCellHeight = 16;

// The next digit of a mosaic row, '0'..'9', from that row's generator state.
inline char nextMosaicDigit(std::uint32_t& rowState) { return static_cast<char>('0' + Lcg32::next8(rowState) % 10); }

struct MosaicColours {
    COLORREF background;
    COLORREF text;
};

// Cell colours for a mosaic style (a DisplayStyle other than displayPicture) from the cell's
// top-left canvas pixel p and the pixel q eight rows lower: solid cells p on p, lower digits q on p,
// black digits black on p, coloured digits p on black.
MosaicColours mosaicColours(int style, std::uint32_t p, std::uint32_t q);

// Draws the mosaic of canvas rectangle (left, top)-(right, bottom), placed at (dstX, dstY) on the
// work surface, with each row's generator starting at its row index plus `seed`.
void drawDigitMosaic(OffscreenSurface& work, const Image32& canvas, int style, std::uint32_t seed, int dstX,
                     int dstY, int left, int top, int right, int bottom);
