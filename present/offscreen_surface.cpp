#include "present/offscreen_surface.h"

#include <cstdint>
#include <cstring>

#include "present/surface_description.h"

HRESULT clearSurfaceMemory(IDirectDrawSurface7* surface) {
    if (!surface) return E_POINTER;
    DDSURFACEDESC2 locked = emptySurfaceDescription();
    HRESULT hr = surface->Lock(nullptr, &locked, DDLOCK_WAIT | DDLOCK_NOSYSLOCK, nullptr);
    const bool cleared = SUCCEEDED(hr) && locked.lpSurface && locked.lPitch > 0;
    if (cleared) std::memset(locked.lpSurface, 0, static_cast<std::size_t>(locked.lPitch) * locked.dwHeight);
    if (SUCCEEDED(hr)) surface->Unlock(nullptr);
    if (cleared) return 0;
    // A lock that gives no memory (or none at all) leaves the surface as it was, and a new one
    // holds whatever its memory held: fill it with zero through the blitter instead.
    DDBLTFX fill = emptyBlitEffects();
    fill.dwFillColor = 0;
    return surface->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fill);
}

OffscreenSurface::OffscreenSurface() : desc(emptySurfaceDescription()) {}

HRESULT OffscreenSurface::drawText(HFONT font, const char* text, int x, int y, COLORREF background,
                                   COLORREF foreground) {
    if (!surface || !text) return E_INVALIDARG;
    // Restored every time: a lost surface would refuse its device context.
    HRESULT hr = surface->Restore();
    if (FAILED(hr)) return hr;
    HDC dc = nullptr;
    hr = surface->GetDC(&dc);
    if (FAILED(hr)) return hr;
    SetBkColor(dc, background);
    SetTextColor(dc, foreground);
    if (font) SelectObject(dc, font);
    // The background mode stays opaque, so the whole character cell takes the background colour.
    TextOutA(dc, x, y, text, static_cast<int>(std::strlen(text)));
    hr = surface->ReleaseDC(dc);
    return FAILED(hr) ? hr : 0;
}

HRESULT OffscreenSurface::clear() { return clearSurfaceMemory(surface); }

DWORD OffscreenSurface::matchColor(COLORREF colour) {
    if (!surface) return 0;
    DWORD result = CLR_INVALID;
    COLORREF remembered = CLR_INVALID;
    HDC dc = nullptr;
    if (colour != CLR_INVALID && SUCCEEDED(surface->GetDC(&dc))) {
        remembered = GetPixel(dc, 0, 0);
        SetPixel(dc, 0, 0, colour);
        surface->ReleaseDC(dc);
    }
    DDSURFACEDESC2 locked = emptySurfaceDescription();
    if (SUCCEEDED(surface->Lock(nullptr, &locked, DDLOCK_WAIT, nullptr))) {
        if (locked.lpSurface) {
            // The first word of the memory; a row narrower than a word is read only as far as it goes.
            std::uint32_t first = 0;
            const std::size_t rowBytes = locked.lPitch > 0 ? static_cast<std::size_t>(locked.lPitch) : 0;
            std::memcpy(&first, locked.lpSurface, rowBytes < sizeof(first) ? rowBytes : sizeof(first));
            result = first;
            const DWORD bits = locked.ddpfPixelFormat.dwRGBBitCount;
            if (bits < 32) result &= (DWORD{1} << bits) - 1;
        }
        surface->Unlock(nullptr);
    }
    if (colour != CLR_INVALID && SUCCEEDED(surface->GetDC(&dc))) {
        SetPixel(dc, 0, 0, remembered);
        surface->ReleaseDC(dc);
    }
    return result;
}

HRESULT OffscreenSurface::setColorKey(COLORREF colour) {
    if (!surface) return E_POINTER;
    colorKeyed = 1;
    DDCOLORKEY key;
    key.dwColorSpaceLowValue = matchColor(colour);
    key.dwColorSpaceHighValue = key.dwColorSpaceLowValue;
    return surface->SetColorKey(DDCKEY_SRCBLT, &key);
}

void OffscreenSurface::release() {
    if (surface) surface->Release();
    surface = nullptr;
}
