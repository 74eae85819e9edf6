// The device contexts behind HDC: a surface's (drawing into its memory) or the screen's
// (measuring and device capabilities only). Surfaces hand theirs out through
// IDirectDrawSurface7::GetDC and take them back through ReleaseDC.
#pragma once

#include "gdi_color.h"
#include "types.h"

struct HDC__ {
    portable::PixelTarget target;  // no pixels for the screen's context
    bool screen = false;
    COLORREF background = 0x00FFFFFF;  // a new context draws black on white, opaque
    COLORREF text = 0x00000000;
    int backgroundMode = 2;            // OPAQUE
    HGDIOBJ font = nullptr;            // the built-in font (set at creation)
};

namespace portable {

HDC createSurfaceDC(const PixelTarget& target);
HDC createScreenDC();
// Frees a context made above; false when `dc` is not a live one.
bool destroyDC(HDC dc);
// The live context behind a handle, or null.
HDC__* liveDC(HDC dc);
// The built-in font's stock handle.
HGDIOBJ defaultFontObject();

}  // namespace portable
