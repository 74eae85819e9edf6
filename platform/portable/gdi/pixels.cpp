// GetPixel and SetPixel on a surface's device context, in the surface's native format.
#include <cstddef>

#include "platform/portable/gdi/gdi.h"

#include "platform/portable/gdi/device_context.h"

namespace {

// Null stands for "no such pixel": either the context has no pixel memory or the point lies
// outside the width and height. GetPixel and SetPixel rely on this as their bounds check before
// touching memory. With 2-byte pixels and a pitch of 1280, point (3, 2) is at byte 2 * 1280 + 3 *
// 2 = 2566.
std::uint8_t* pixelAddress(HDC__* context, int x, int y) {
    const portable::PixelTarget& t = context->target;
    if (!t.pixels || x < 0 || y < 0 || x >= t.width || y >= t.height) return nullptr;
    return t.pixels + static_cast<std::ptrdiff_t>(y) * t.pitch + x * portable::bytesPerPixel(t.layout);
}

}  // namespace

COLORREF WINAPI GetPixel(HDC dc, int x, int y) {
    HDC__* context = portable::liveDC(dc);
    if (!context) return CLR_INVALID;
    const std::uint8_t* p = pixelAddress(context, x, y);
    if (!p) return CLR_INVALID;
    const portable::PixelLayout layout = context->target.layout;
    return portable::colorrefFromNative(layout, portable::readNative(p, portable::bytesPerPixel(layout)));
}

COLORREF WINAPI SetPixel(HDC dc, int x, int y, COLORREF color) {
    HDC__* context = portable::liveDC(dc);
    if (!context) return static_cast<COLORREF>(-1);
    std::uint8_t* p = pixelAddress(context, x, y);
    if (!p) return static_cast<COLORREF>(-1);
    const portable::PixelLayout layout = context->target.layout;
    // Narrow layouts drop low bits here, so the returned colour can differ from the one asked for:
    // in Rgb565 a red of 100 is stored as 12 and returned as 99.
    const DWORD native = portable::nativeFromColorref(layout, color);
    portable::writeNative(p, portable::bytesPerPixel(layout), native);
    return portable::colorrefFromNative(layout, native);  // the colour actually set
}
