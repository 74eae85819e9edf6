// convertCanvas: the scene's 32-bit canvas into the work surface in the display's pixel format,
// or redrawn as a mosaic of coloured digits.
#pragma once

#include <cstdint>

#include "platform/win32.h"
#include "shared/player_state.h"

class Image32;

// Generator seed of the digit mosaic; drops by 16 on every mosaic frame so that the digit
// pattern moves down one 16-pixel text row per frame. Never reset.
extern std::uint32_t mosaicSeed;

// With a canvas: converts it, centred and clipped, into PlayerState::workSurface and draws the
// digit mosaic for the current display style. Returns 0, a failing status, or 1 when the lock
// yielded no memory. With null it does what clearWorkSurface does.
HRESULT convertCanvas(const Image32* canvas);

// Clears PlayerState::workSurface, if there is one, to zero bytes (a black picture, no mosaic
// or info line left on it) and returns 0.
HRESULT clearWorkSurface();

// A canvas pixel 0x00RRGGBB as a GDI colour reference 0x00BBGGRR.
inline COLORREF colorReferenceOf(std::uint32_t pixel) {
    return ((pixel & 0xFF) << 16) | ((pixel >> 16) & 0xFF) | (pixel & 0xFF00);
}

// The mosaic style actually drawn: an 8-bit display cannot show the converted picture, so its
// plain style becomes the two-colour digits.
inline int effectiveMosaicStyle(int displayStyle, int depth) {
    return depth == 8 && displayStyle == displayPicture ? mosaicLowerDigits : displayStyle;
}
