/*
 * Fills the work surface from the canvas for one frame. convertCanvas reads the surface's depth,
 * locks it and has the canvas centred and clipped; convertPixels then writes rows straight into
 * the locked memory. A mosaic is instead drawn as text once the lock is released, using the same
 * placement. mosaicSeed carries the digit pattern from one mosaic frame to the next.
 */
#include "present/canvas_conversion.h"

#include "image/image32.h"
#include "image/image_geometry.h"
#include "present/digit_mosaic.h"
#include "present/offscreen_surface.h"
#include "present/pixel_rows.h"
#include "present/surface_description.h"
#include "shared/player_state.h"

std::uint32_t mosaicSeed = 0;

namespace {

// Where the canvas lands on the locked surface: destination position and inclusive source rectangle.
struct Placement {
    int dstX = 0, dstY = 0;
    // Bounds are inclusive, so right = -1 with left = 0 is an empty rectangle: -1 - 0 + 1 gives 0
    // pixels.
    int left = 0, top = 0, right = -1, bottom = -1;
};

void convertPixels(const Image32& canvas, const Placement& at, const DDSURFACEDESC2& locked, int depth) {
    const int bytesPerPixel = depth / 8;
    const int count = at.right - at.left + 1;
    const bool standard = playerState.converter.isStandard();
    auto* base = static_cast<std::uint8_t*>(locked.lpSurface);
    for (int y = at.top; y <= at.bottom; ++y) {
        const std::uint32_t* in = canvas.row(y) + at.left;
        // Rows are lPitch bytes apart, which may be more than the pixels need. At 16 bits with
        // dstX 10, each row starts 20 bytes in.
        std::uint8_t* out = base + static_cast<std::ptrdiff_t>(at.dstY + (y - at.top)) * locked.lPitch +
                            static_cast<std::ptrdiff_t>(at.dstX) * bytesPerPixel;
        if (standard)
            convertRowStandard(in, count, out, depth);
        else
            convertRowLookup(in, count, out, depth, playerState.converter);
    }
}

}  // namespace

HRESULT clearWorkSurface() {
    if (OffscreenSurface* work = playerState.workSurface) work->clear();
    return 0;
}

HRESULT convertCanvas(const Image32* canvas) {
    if (!canvas) return clearWorkSurface();
    OffscreenSurface* work = playerState.workSurface;
    if (!work || !work->surface) return E_POINTER;

    DDPIXELFORMAT format = emptyPixelFormat();
    HRESULT hr = work->surface->GetPixelFormat(&format);
    if (hr != 0) return hr;
    const int depth = static_cast<int>(format.dwRGBBitCount);

    DDSURFACEDESC2 locked = emptySurfaceDescription();
    hr = work->surface->Lock(nullptr, &locked, DDLOCK_WAIT, nullptr);
    if (hr != 0) return hr;
    if (!locked.lpSurface) {
        // The lock itself succeeded, so it has to be released even though it gave no memory.
        work->surface->Unlock(nullptr);
        return 1;  // nothing to draw into: this frame is simply not shown
    }

    Placement at;
    centreBlitRect(static_cast<int>(locked.dwWidth), static_cast<int>(locked.dwHeight), at.dstX, at.dstY,
                   canvas->width, canvas->height, at.left, at.top, at.right, at.bottom);
    if (playerState.displayStyle == displayPicture && depth >= 16) convertPixels(*canvas, at, locked, depth);
    work->surface->Unlock(nullptr);

    const int style = effectiveMosaicStyle(playerState.displayStyle, depth);
    if (style <= displayPicture) return 0;
    mosaicSeed -= 16;
    drawDigitMosaic(*work, *canvas, style, mosaicSeed, at.dstX, at.dstY, at.left, at.top, at.right, at.bottom);
    return 0;
}
