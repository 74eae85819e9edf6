// DisplayDevice: placing surfaces on the back surface and presenting it.
#include "present/display_device.h"
#include "present/offscreen_surface.h"
#include "present/surface_description.h"

HRESULT DisplayDevice::blitAt(int x, int y, const OffscreenSurface* source) {
    if (!source || !source->surface) return E_INVALIDARG;
    if (!back) return E_POINTER;
    const DWORD keying = source->colorKeyed ? DDBLTFAST_SRCCOLORKEY : DDBLTFAST_NOCOLORKEY;
    return back->BltFast(static_cast<DWORD>(x), static_cast<DWORD>(y), source->surface, nullptr, keying);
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
