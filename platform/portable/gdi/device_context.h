// The device contexts behind HDC: a surface's (drawing into its memory) or the screen's
// (measuring and device capabilities only). Surfaces hand theirs out through
// IDirectDrawSurface7::GetDC and take them back through ReleaseDC.
#pragma once

#include "platform/portable/gdi/color.h"
#include "platform/portable/types.h"

struct HDC__ {
    portable::PixelTarget target;  // no pixels for the screen's context
    bool screen = false;
    bool handedOut = true;             // a surface's context exists as long as the surface, out or not
    COLORREF background = 0x00FFFFFF;  // a new context draws black on white, opaque
    COLORREF text = 0x00000000;
    int backgroundMode = 2;  // OPAQUE
    HGDIOBJ font = nullptr;  // the built-in font (set at creation)
};

namespace portable {

// A surface makes its context once and hands it out again and again: handing it out resets its
// colours, mode and font and points it at the surface's memory; taking it back makes the handle
// dead until the next hand-out.
HDC createSurfaceDC();
void handOutSurfaceDC(HDC dc, const PixelTarget& target);
void takeBackSurfaceDC(HDC dc);
HDC createScreenDC();
// Frees a context made above; false when `dc` is not one.
bool destroyDC(HDC dc);
// The context behind a handle while it is handed out, or null.
HDC__* liveDC(HDC dc);
// The built-in font's stock handle.
HGDIOBJ defaultFontObject();

}  // namespace portable
