/*
 * Redraws a canvas as a grid of single digits, one text call per cell. drawDigitMosaic samples the
 * canvas at each cell's top left pixel, and mosaicColours turns that sample, with one from lower
 * down, into background and text colours for the style. The caller's seed sets where each row's
 * digit sequence starts.
 */
#include "present/digit_mosaic.h"

#include "image/image32.h"
#include "present/canvas_conversion.h"
#include "present/offscreen_surface.h"
#include "shared/player_state.h"

MosaicColours mosaicColours(int style, std::uint32_t p, std::uint32_t q) {
    const COLORREF black = 0;
    switch (style) {
        // Text equals background, so the digit cannot be seen and the cell is a plain block.
        case mosaicSolidCells: return {colorReferenceOf(p), colorReferenceOf(p)};
        case mosaicLowerDigits: return {colorReferenceOf(p), colorReferenceOf(q)};
        case mosaicBlackDigits: return {colorReferenceOf(p), black};
        default: return {black, colorReferenceOf(p)};  // mosaicColouredDigits
    }
}

void drawDigitMosaic(OffscreenSurface& work, const Image32& canvas, int style, std::uint32_t seed, int dstX,
                     int dstY, int left, int top, int right, int bottom) {
    char text[2] = {0, 0};
    for (int y = top; y <= bottom; y += mosaicCellHeight) {
        // The sum wraps at 32 bits. With seed 0xFFFFFFF0 the row at y = 16 starts from 0; with the
        // seed 16 lower on the next frame, the row at y = 32 does, so the pattern moves down.
        std::uint32_t rowState = static_cast<std::uint32_t>(y) + seed;
        // The text colour of style 2 comes from half a cell lower, kept inside the rectangle.
        const int halfCell = mosaicCellHeight / 2;
        const int lowerY = y + halfCell < bottom ? y + halfCell : bottom;
        const std::uint32_t* row = canvas.row(y);
        const std::uint32_t* lowerRow = canvas.row(lowerY);
        for (int x = left; x <= right; x += mosaicCellWidth) {
            text[0] = nextMosaicDigit(rowState);
            const MosaicColours colours = mosaicColours(style, row[x], lowerRow[x]);
            // A single cell that fails to draw is left as it is.
            work.drawText(nullptr, text, dstX + (x - left), dstY + (y - top), colours.background, colours.text);
        }
    }
}
