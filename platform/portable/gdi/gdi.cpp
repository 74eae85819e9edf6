// Device contexts of the screen, device capabilities, colours, background mode and fonts.
#include "platform/portable/gdi/gdi.h"

#include "platform/portable/gdi/device_context.h"
#include "platform/portable/hosts/host.h"

using portable::liveDC;

HDC WINAPI GetDC(HWND) {
    // Every window shares the screen's capabilities: the context is the screen's.
    return portable::createScreenDC();
}

int WINAPI ReleaseDC(HWND, HDC dc) {
    HDC__* context = liveDC(dc);
    if (!context || !context->screen) return 0;  // surface contexts go back through the surface
    return portable::destroyDC(dc) ? 1 : 0;
}

int WINAPI GetDeviceCaps(HDC dc, int index) {
    HDC__* context = liveDC(dc);
    if (!context) return 0;
    int width = context->target.width;
    int height = context->target.height;
    portable::PixelLayout layout = context->target.layout;
    if (context->screen) {
        const portable::DisplayMode mode = portable::host().desktopMode();
        width = mode.width;
        height = mode.height;
        layout = mode.layout;
    }
    switch (index) {
        case HORZRES:
            return width;
        case VERTRES:
            return height;
        case BITSPIXEL:
            return portable::bitsPerPixel(layout);
        case PLANES:
            return 1;
        case NUMCOLORS:
            return layout == portable::PixelLayout::Palette8 ? 256 : -1;
        case LOGPIXELSX:
        case LOGPIXELSY:
            return 96;
        default:
            return 0;
    }
}

namespace {

// Sets one of a context's colours and returns the one it replaced; CLR_INVALID for a dead context.
COLORREF exchangeColour(HDC dc, COLORREF HDC__::*colour, COLORREF color) {
    HDC__* context = liveDC(dc);
    if (!context) return CLR_INVALID;
    const COLORREF previous = context->*colour;
    context->*colour = color;
    return previous;
}

}  // namespace

COLORREF WINAPI SetBkColor(HDC dc, COLORREF color) { return exchangeColour(dc, &HDC__::background, color); }

COLORREF WINAPI SetTextColor(HDC dc, COLORREF color) { return exchangeColour(dc, &HDC__::text, color); }

int WINAPI SetBkMode(HDC dc, int mode) {
    HDC__* context = liveDC(dc);
    if (!context || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
    const int previous = context->backgroundMode;
    context->backgroundMode = mode;
    return previous;
}

HGDIOBJ WINAPI GetStockObject(int index) {
    switch (index) {
        case OEM_FIXED_FONT:
        case ANSI_FIXED_FONT:
        case ANSI_VAR_FONT:
        case SYSTEM_FONT:
        case DEVICE_DEFAULT_FONT:
        case SYSTEM_FIXED_FONT:
        case DEFAULT_GUI_FONT:
            return portable::defaultFontObject();
        default:
            return nullptr;
    }
}

HGDIOBJ WINAPI SelectObject(HDC dc, HGDIOBJ object) {
    HDC__* context = liveDC(dc);
    if (!context || object != portable::defaultFontObject()) return nullptr;  // the one font there is
    const HGDIOBJ previous = context->font;
    context->font = object;
    return previous;
}

BOOL WINAPI DeleteObject(HGDIOBJ object) {
    // Stock objects are never freed; deleting one succeeds and changes nothing.
    return object == portable::defaultFontObject() ? TRUE : FALSE;
}
