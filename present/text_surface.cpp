// DisplayDevice::createTextSurface: an off-screen surface sized to one line of text.
#include <cstring>

#include "present/display_device.h"
#include "present/offscreen_surface.h"
#include "present/surface_description.h"

namespace {

// The extent of `text` in `font` (or the default font) on the screen's device context.
SIZE measureText(const char* text, HFONT font) {
    SIZE extent{0, 0};
    HDC screen = GetDC(nullptr);
    if (!screen) return extent;
    if (font) SelectObject(screen, font);
    GetTextExtentPoint32A(screen, text, static_cast<int>(std::strlen(text)), &extent);
    ReleaseDC(nullptr, screen);
    return extent;
}

}  // namespace

HRESULT DisplayDevice::createTextSurface(const char* text, HFONT font, COLORREF background,
                                         COLORREF foreground, OffscreenSurface** result) {
    if (result) *result = nullptr;
    if (!ddraw || !text || !result) return E_INVALIDARG;
    const SIZE extent = measureText(text, font);

    DDSURFACEDESC2 wanted = emptySurfaceDescription();
    wanted.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH;
    wanted.dwWidth = static_cast<DWORD>(extent.cx);
    wanted.dwHeight = static_cast<DWORD>(extent.cy);
    wanted.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN;

    HRESULT hr = createFromDescription(wanted, result);
    if (FAILED(hr)) return hr;
    hr = (*result)->drawText(font, text, 0, 0, background, foreground);
    return FAILED(hr) ? hr : 0;
}
