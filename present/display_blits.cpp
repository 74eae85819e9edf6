// DisplayDevice: placing surfaces on the back surface and presenting it.
#include <algorithm>

#include "present/display_device.h"
#include "present/offscreen_surface.h"
#include "present/surface_description.h"

namespace {

// The part of a width x height source placed at (x, y) that lies on a back surface of `bounds`,
// in source coordinates; empty when none does.
RECT visiblePart(int x, int y, int width, int height, SIZE bounds) {
    const LONG left = std::max(0, -x);
    const LONG top = std::max(0, -y);
    const LONG right = static_cast<LONG>(std::min<long long>(width, static_cast<long long>(bounds.cx) - x));
    const LONG bottom = static_cast<LONG>(std::min<long long>(height, static_cast<long long>(bounds.cy) - y));
    return RECT{left, top, std::max(left, right), std::max(top, bottom)};
}

}  // namespace

HRESULT DisplayDevice::blitAt(int x, int y, const OffscreenSurface* source) {
    if (!source || !source->surface) return E_INVALIDARG;
    if (!back) return E_POINTER;
    const DWORD keying = source->colorKeyed ? DDBLTFAST_SRCCOLORKEY : DDBLTFAST_NOCOLORKEY;
    const int width = static_cast<int>(source->desc.dwWidth);
    const int height = static_cast<int>(source->desc.dwHeight);
    const bool fits = x >= 0 && y >= 0 && static_cast<long long>(x) + width <= backSize.cx &&
                      static_cast<long long>(y) + height <= backSize.cy;
    // A display smaller than what is placed on it (the centred picture on a small mode, a caption
    // on a tiny one) shows the part that falls on it; the fast blit takes only rectangles inside.
    if (fits || backSize.cx <= 0 || backSize.cy <= 0)
        return back->BltFast(static_cast<DWORD>(x), static_cast<DWORD>(y), source->surface, nullptr, keying);
    RECT part = visiblePart(x, y, width, height, backSize);
    if (part.left >= part.right || part.top >= part.bottom) return 0;  // nothing of it is on the display
    return back->BltFast(static_cast<DWORD>(x + part.left), static_cast<DWORD>(y + part.top), source->surface,
                         &part, keying);
}

HRESULT DisplayDevice::blitStretched(const OffscreenSurface* source) {
    if (!back) return E_POINTER;
    if (!source || !source->surface) return E_INVALIDARG;
    // No destination rectangle: the platform scales the whole source over the whole back surface.
    return back->Blt(nullptr, source->surface, nullptr, DDBLT_WAIT, nullptr);
}

HRESULT DisplayDevice::fillBack(DWORD nativeColour) {
    if (!back) return E_POINTER;
    DDBLTFX fill = emptyBlitEffects();
    fill.dwFillColor = nativeColour;
    return back->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL, &fill);
}

HRESULT DisplayDevice::present() {
    if (!primary || !back) return E_POINTER;
    HRESULT hr;
    do {
        if (windowed)
            hr = primary->Blt(&screenRect, back, nullptr, DDBLT_WAIT, nullptr);
        else
            hr = primary->Flip(nullptr, DDFLIP_DONOTWAIT);  // the flip does not wait; we spin instead
    } while (hr == DDERR_WASSTILLDRAWING);
    if (hr == DDERR_SURFACELOST) {
        primary->Restore();
        back->Restore();
    }
    return hr;
}
