/*
 * Turns a rectangle of a surface into 32-bit pixel rows, one row at a time. The rectangle has to
 * pass through clipToView first, because convertToXrgb computes source addresses from it without
 * checking it against the view. Each row then goes to the converter for the view's layout, and
 * nothing is kept between calls.
 */
#include "sdl_pixels.h"

#include <algorithm>
#include <cstring>

namespace portable::sdl {

namespace {

// 5 and 6-bit channels widened so that the maximum maps to 255.
inline std::uint32_t widen5(std::uint32_t v) { return (v << 3) | (v >> 2); }
// The top bits are repeated at the bottom: 32 gives 128 | 2 = 130, and 63 gives 252 | 3 = 255.
inline std::uint32_t widen6(std::uint32_t v) { return (v << 2) | (v >> 4); }

void rowXrgb8888(const std::uint8_t* src, std::uint32_t* dst, int n) {
    std::memcpy(dst, src, static_cast<std::size_t>(n) * 4);
}

void rowXbgr8888(const std::uint8_t* src, std::uint32_t* dst, int n) {
    for (int i = 0; i < n; ++i) {
        std::uint32_t p;
        std::memcpy(&p, src + 4 * i, 4);
        // Red and blue trade places and the top byte is dropped: 0x00332211 becomes 0x00112233.
        dst[i] = ((p & 0xFF) << 16) | (p & 0xFF00) | ((p >> 16) & 0xFF);
    }
}

void rowRgb888(const std::uint8_t* src, std::uint32_t* dst, int n) {
    for (int i = 0; i < n; ++i) {
        const std::uint8_t* p = src + 3 * i;  // blue, green, red
        dst[i] = (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[1]} << 8) | p[0];
    }
}

void rowRgb565(const std::uint8_t* src, std::uint32_t* dst, int n) {
    for (int i = 0; i < n; ++i) {
        std::uint16_t p;
        std::memcpy(&p, src + 2 * i, 2);
        dst[i] = (widen5((p >> 11) & 31) << 16) | (widen6((p >> 5) & 63) << 8) | widen5(p & 31);
    }
}

void rowRgb555(const std::uint8_t* src, std::uint32_t* dst, int n) {
    for (int i = 0; i < n; ++i) {
        std::uint16_t p;
        std::memcpy(&p, src + 2 * i, 2);
        dst[i] = (widen5((p >> 10) & 31) << 16) | (widen5((p >> 5) & 31) << 8) | widen5(p & 31);
    }
}

}  // namespace

RECT clipToView(const PixelView& view, const RECT& area) {
    RECT r{std::max<LONG>(area.left, 0), std::max<LONG>(area.top, 0), std::min<LONG>(area.right, view.width),
           std::min<LONG>(area.bottom, view.height)};
    // An area wholly outside comes out empty, not negative: 700 to 800 in a view 640 wide gives
    // left 700, right 640, then right 700.
    if (r.right < r.left) r.right = r.left;
    if (r.bottom < r.top) r.bottom = r.top;
    return r;
}

void convertToXrgb(const PixelView& view, const RECT& area, std::uint8_t* out, int outPitch) {
    const int n = area.right - area.left;
    if (!view.pixels || n <= 0) return;
    const int bpp = bytesPerPixel(view.layout);
    const std::uint32_t* palette = view.palette ? view.palette : defaultPalette();
    for (int y = area.top; y < area.bottom; ++y) {
        // The row offset is widened before multiplying so that it cannot overflow int.
        const std::uint8_t* src = view.pixels + static_cast<std::ptrdiff_t>(y) * view.pitch + area.left * bpp;
        // Output rows count from the area's top, so its first pixel lands at the start of `out`.
        auto* dst = reinterpret_cast<std::uint32_t*>(out + static_cast<std::ptrdiff_t>(y - area.top) * outPitch);
        switch (view.layout) {
            case PixelLayout::Xrgb8888: rowXrgb8888(src, dst, n); break;
            case PixelLayout::Xbgr8888: rowXbgr8888(src, dst, n); break;
            case PixelLayout::Rgb888: rowRgb888(src, dst, n); break;
            case PixelLayout::Rgb565: rowRgb565(src, dst, n); break;
            case PixelLayout::Rgb555: rowRgb555(src, dst, n); break;
            case PixelLayout::Palette8:
                for (int i = 0; i < n; ++i) dst[i] = palette[src[i]] & 0xFFFFFF;
                break;
        }
    }
}

}  // namespace portable::sdl
