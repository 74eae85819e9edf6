// OffscreenSurface: the holder of one off-screen DirectDraw surface (the work surface and the two
// corner captions) with the text services drawn on it through the surface's GDI device context.
#pragma once

#include "platform/win32.h"

class OffscreenSurface {
public:
    IDirectDrawSurface7* surface = nullptr;  // owned; released by release()
    DDSURFACEDESC2 desc{};                   // as GetSurfaceDesc returned it right after creation
    int colorKeyed = 0;                      // 1 once a source colour key is set; blits then use it

    OffscreenSurface();
    OffscreenSurface(const OffscreenSurface&) = delete;
    OffscreenSurface& operator=(const OffscreenSurface&) = delete;

    // One line of text at (x, y) with an opaque background; colours are GDI references.
    HRESULT drawText(HFONT font, const char* text, int x, int y, COLORREF background, COLORREF foreground);
    // Sets every byte of the surface memory (lPitch x height) to zero.
    HRESULT clear();
    // Makes `colour` transparent for blits of this surface (source colour key).
    HRESULT setColorKey(COLORREF colour);
    // The native pixel value this surface uses for a GDI colour, found by drawing it at (0, 0)
    // and reading it back; 0xFFFFFFFF when the surface cannot be locked.
    DWORD matchColor(COLORREF colour);
    void release();
};

// Zeroes lPitch x height bytes of a surface under one lock; used for the work surface and for
// the device's primary and back surfaces.
HRESULT clearSurfaceMemory(IDirectDrawSurface7* surface);
