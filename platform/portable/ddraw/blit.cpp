// IDirectDrawSurface7::Blt and BltFast: copies with stretching, clipping to a clipper's window,
// source colour keys, and colour fills.
#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "platform/portable/ddraw/objects.h"

namespace portable {

// Pixels of one blit: the destination's and the source's memory, the whole destination and source
// rectangles (their ratio gives the stretch) and the part of the destination actually written.
struct BlitJob {
    PixelTarget dst;
    PixelTarget src;
    RECT dstRect;
    RECT srcRect;
    RECT written;
    bool keyed = false;
    DDCOLORKEY key{0, 0};
};

namespace {

bool rectEmpty(const RECT& r) {
    return r.left >= r.right || r.top >= r.bottom;
}

bool rectInside(const RECT& r, int width, int height) {
    return r.left >= 0 && r.top >= 0 && r.right <= width && r.bottom <= height;
}

RECT intersect(const RECT& a, const RECT& b) {
    return RECT{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                std::min(a.bottom, b.bottom)};
}

template <int Bytes>
void copyPixels(const BlitJob& job) {
    // Differences in 64 bits: a clipped destination rectangle may reach far off the surface.
    const long long dstW = static_cast<long long>(job.dstRect.right) - job.dstRect.left;
    const long long dstH = static_cast<long long>(job.dstRect.bottom) - job.dstRect.top;
    const long long srcW = static_cast<long long>(job.srcRect.right) - job.srcRect.left;
    const long long srcH = static_cast<long long>(job.srcRect.bottom) - job.srcRect.top;
    const bool stretch = dstW != srcW || dstH != srcH;
    // Source position per destination pixel in 32.32 fixed point: destination pixel d samples
    // source pixel floor(d x src / dst). The step is rounded up, which keeps that exact for every
    // destination side below 65,536 pixels; beyond that the last source pixel bounds the sample.
    const std::uint64_t stepX =
        ((static_cast<std::uint64_t>(srcW) << 32) + static_cast<std::uint64_t>(dstW) - 1) /
        static_cast<std::uint64_t>(dstW);
    const std::uint64_t stepY =
        ((static_cast<std::uint64_t>(srcH) << 32) + static_cast<std::uint64_t>(dstH) - 1) /
        static_cast<std::uint64_t>(dstH);
    const long long lastX = srcW - 1;
    const long long lastY = srcH - 1;
    const int count = job.written.right - job.written.left;
    for (int y = job.written.top; y < job.written.bottom; ++y) {
        const auto rowOffset = static_cast<std::uint64_t>(static_cast<long long>(y) - job.dstRect.top);
        const long long sy =
            job.srcRect.top + std::min(static_cast<long long>((rowOffset * stepY) >> 32), lastY);
        const std::uint8_t* srcRow =
            job.src.pixels + sy * job.src.pitch + static_cast<long long>(job.srcRect.left) * Bytes;
        std::uint8_t* out = job.dst.pixels + static_cast<long long>(y) * job.dst.pitch +
                            static_cast<long long>(job.written.left) * Bytes;
        const long long columnOffset = static_cast<long long>(job.written.left) - job.dstRect.left;
        if (!stretch && !job.keyed) {
            std::memmove(out, srcRow + columnOffset * Bytes, static_cast<std::size_t>(count) * Bytes);
            continue;
        }
        std::uint64_t pos = static_cast<std::uint64_t>(columnOffset) * stepX;
        for (int i = 0; i < count; ++i, pos += stepX, out += Bytes) {
            const std::uint8_t* in = srcRow + std::min(static_cast<long long>(pos >> 32), lastX) * Bytes;
            if (job.keyed) {
                const DWORD v = readNative(in, Bytes);
                if (v >= job.key.dwColorSpaceLowValue && v <= job.key.dwColorSpaceHighValue) continue;
            }
            std::memcpy(out, in, Bytes);
        }
    }
}

void copyPixels(const BlitJob& job) {
    switch (bytesPerPixel(job.dst.layout)) {
        case 1:
            copyPixels<1>(job);
            break;
        case 2:
            copyPixels<2>(job);
            break;
        case 3:
            copyPixels<3>(job);
            break;
        default:
            copyPixels<4>(job);
            break;
    }
}

template <int Bytes>
void fillPixels(const PixelTarget& dst, const RECT& area, DWORD value) {
    std::uint8_t pattern[Bytes];
    writeNative(pattern, Bytes, value);
    for (int y = area.top; y < area.bottom; ++y) {
        std::uint8_t* out =
            dst.pixels + static_cast<long long>(y) * dst.pitch + static_cast<long long>(area.left) * Bytes;
        for (int x = area.left; x < area.right; ++x, out += Bytes) std::memcpy(out, pattern, Bytes);
    }
}

void fillPixels(const PixelTarget& dst, const RECT& area, DWORD value) {
    switch (bytesPerPixel(dst.layout)) {
        case 1:
            fillPixels<1>(dst, area, value);
            break;
        case 2:
            fillPixels<2>(dst, area, value);
            break;
        case 3:
            fillPixels<3>(dst, area, value);
            break;
        default:
            fillPixels<4>(dst, area, value);
            break;
    }
}

// Runs a copy whose source is the destination surface itself from a copy of the source rectangle,
// so that overlapping and stretching copies read the pixels as they were before the blit.
bool copyWithinSurface(BlitJob job) {
    const int bpp = bytesPerPixel(job.src.layout);
    const int w = job.srcRect.right - job.srcRect.left;
    const int h = job.srcRect.bottom - job.srcRect.top;
    std::vector<std::uint8_t> copy;
    try {
        copy.resize(static_cast<std::size_t>(w) * bpp * static_cast<std::size_t>(h));
    } catch (const std::bad_alloc&) {
        return false;
    }
    for (int y = 0; y < h; ++y)
        std::memcpy(copy.data() + static_cast<std::size_t>(y) * w * bpp,
                    job.src.pixels + static_cast<long long>(job.srcRect.top + y) * job.src.pitch +
                        static_cast<long long>(job.srcRect.left) * bpp,
                    static_cast<std::size_t>(w) * bpp);
    job.src.pixels = copy.data();
    job.src.pitch = w * bpp;
    job.src.width = w;
    job.src.height = h;
    job.srcRect = RECT{0, 0, w, h};
    copyPixels(job);
    return true;
}

}  // namespace

// The pixels of a blit whose rectangles and key are settled: kept as a step where the display
// composes frames and the steps can express it, otherwise copied in memory.
HRESULT SurfaceObject::carryOut(SurfaceObject* src, BlitJob& job) {
    bool recorded = false;
    if (composing_) {
        beforeChange();
        const HRESULT status =
            composeBlit(src, job.dstRect, job.srcRect, job.written, job.keyed, job.key, recorded);
        if (FAILED(status)) return status;
        job.dst = target();
        job.src = src->target();
    }
    if (recorded) return DD_OK;
    if (src != this) {
        copyPixels(job);
    } else if (!copyWithinSurface(job)) {
        return DDERR_OUTOFMEMORY;
    }
    return DD_OK;
}

HRESULT SurfaceObject::Blt(LPRECT destRect, LPDIRECTDRAWSURFACE7 source, LPRECT sourceRect, DWORD flags,
                           LPDDBLTFX effects) {
    if (lost()) return DDERR_SURFACELOST;
    if (busy()) return DDERR_SURFACEBUSY;
    const RECT dstRect = destRect ? *destRect : RECT{0, 0, width_, height_};
    if (rectEmpty(dstRect)) return DDERR_INVALIDRECT;
    // With a clipper the window's client area limits the blit; without one the rectangle must fit.
    RECT region{0, 0, width_, height_};
    if (clipper_) {
        RECT client{};
        clientAreaOnScreen(clipper_->window(), client);
        region = intersect(region, client);
    } else if (!rectInside(dstRect, width_, height_)) {
        return DDERR_INVALIDRECT;
    }
    const RECT written = intersect(dstRect, region);
    // What the display shows anew: through a clipper the window's whole visible client area.
    const RECT shown = clipper_ ? region : written;

    if (flags & DDBLT_COLORFILL) {
        if (!effects || effects->dwSize != sizeof(DDBLTFX)) return DDERR_INVALIDPARAMS;
        if (rectEmpty(written)) return DD_OK;
        if (composing_) beforeChange();
        if (!composing_ || !recordFill(written, effects->dwFillColor)) fillPixels(target(), written, effects->dwFillColor);
        present(shown);
        return DD_OK;
    }

    auto* src = static_cast<SurfaceObject*>(source);
    if (!src) return DDERR_INVALIDPARAMS;
    if (src->lost()) return DDERR_SURFACELOST;
    if (src->busy()) return DDERR_SURFACEBUSY;
    const RECT srcRect = sourceRect ? *sourceRect : RECT{0, 0, src->width_, src->height_};
    if (rectEmpty(srcRect) || !rectInside(srcRect, src->width_, src->height_)) return DDERR_INVALIDRECT;
    if (src->layout_ != layout_) return DDERR_INVALIDPIXELFORMAT;

    BlitJob job{target(), src->target(), dstRect, srcRect, written};
    if (flags & DDBLT_KEYSRCOVERRIDE) {
        if (!effects || effects->dwSize != sizeof(DDBLTFX)) return DDERR_INVALIDPARAMS;
        job.keyed = true;
        job.key = effects->ddckSrcColorkey;
    } else if (flags & DDBLT_KEYSRC) {
        if (!src->hasSourceKey_) return DDERR_NOCOLORKEY;
        job.keyed = true;
        job.key = src->sourceKey_;
    }
    if (rectEmpty(written)) return DD_OK;
    const HRESULT status = carryOut(src, job);
    if (FAILED(status)) return status;
    present(shown);
    return DD_OK;
}

HRESULT SurfaceObject::BltFast(DWORD x, DWORD y, LPDIRECTDRAWSURFACE7 source, LPRECT sourceRect,
                               DWORD trans) {
    if (lost()) return DDERR_SURFACELOST;
    if (busy()) return DDERR_SURFACEBUSY;
    auto* src = static_cast<SurfaceObject*>(source);
    if (!src) return DDERR_INVALIDPARAMS;
    if (src->lost()) return DDERR_SURFACELOST;
    if (src != this && src->busy()) return DDERR_SURFACEBUSY;
    const RECT srcRect = sourceRect ? *sourceRect : RECT{0, 0, src->width_, src->height_};
    if (rectEmpty(srcRect) || !rectInside(srcRect, src->width_, src->height_)) return DDERR_INVALIDRECT;
    // The placed rectangle must lie wholly inside this surface (x and y are unsigned: a negative
    // position arrives as a huge one).
    const std::uint64_t right =
        static_cast<std::uint64_t>(x) + static_cast<std::uint64_t>(srcRect.right - srcRect.left);
    const std::uint64_t bottom =
        static_cast<std::uint64_t>(y) + static_cast<std::uint64_t>(srcRect.bottom - srcRect.top);
    if (right > static_cast<std::uint64_t>(width_) || bottom > static_cast<std::uint64_t>(height_))
        return DDERR_INVALIDRECT;
    if (trans & DDBLTFAST_DESTCOLORKEY) return DDERR_UNSUPPORTED;  // surfaces carry source keys only
    if (src->layout_ != layout_) return DDERR_INVALIDPIXELFORMAT;
    const RECT dstRect{static_cast<LONG>(x), static_cast<LONG>(y), static_cast<LONG>(right),
                       static_cast<LONG>(bottom)};
    BlitJob job{target(), src->target(), dstRect, srcRect, dstRect};
    if (trans & DDBLTFAST_SRCCOLORKEY) {
        if (!src->hasSourceKey_) return DDERR_NOCOLORKEY;
        job.keyed = true;
        job.key = src->sourceKey_;
    }
    const HRESULT status = carryOut(src, job);
    if (FAILED(status)) return status;
    present(dstRect);
    return DD_OK;
}

}  // namespace portable
