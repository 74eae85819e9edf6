/*
 * Places rectangles of one image onto another and fills an image with mirrored tiles. The clipped
 * operations first shrink the source rectangle and shift the destination position so that both fit
 * their images, then hand over to the unclipped row loops, which do no bounds checks. Centring
 * computes a position and uses the same clipping. Tiling needs no clipping, because it walks the
 * destination itself and maps its coordinates back into the source.
 */
#include "image/image_geometry.h"

#include <algorithm>
#include <cstring>

#include "image/image32.h"

bool clipBlitRect(std::int32_t dw, std::int32_t dh, std::int32_t& dstX, std::int32_t& dstY, std::int32_t sw,
                  std::int32_t sh, std::int32_t& srcLeft, std::int32_t& srcTop, std::int32_t& srcRight,
                  std::int32_t& srcBottom) {
    // For an 8-wide source at dstX = -3 on a 10-wide destination, leftCut is 3, leaving source
    // columns 3..7 at dstX 0. At dstX = 6 the right end would be 13, so rightCut is -4 and columns
    // 0..3 remain.
    const std::int32_t w = srcRight - srcLeft + 1;
    const std::int32_t h = srcBottom - srcTop + 1;
    if (w <= 0 || h <= 0) return false;

    // All four cuts come from the unchanged inputs.
    const std::int32_t leftCut = std::max(srcLeft < 0 ? -srcLeft : 0, dstX < 0 ? -dstX : 0);
    // The larger of the two overhangs wins, since one cut moves source and destination together.
    const std::int32_t topCut = std::max(srcTop < 0 ? -srcTop : 0, dstY < 0 ? -dstY : 0);
    // The right and bottom ends use the uncut size: cutting on the left moves the start but not
    // the end, so the cuts do not affect one another.
    const std::int32_t dstRight = dstX + w - 1;
    const std::int32_t dstBottom = dstY + h - 1;
    const std::int32_t rightCut =
        std::min(srcRight > sw - 1 ? (sw - 1) - srcRight : 0, dstRight > dw - 1 ? (dw - 1) - dstRight : 0);
    const std::int32_t bottomCut = std::min(srcBottom > sh - 1 ? (sh - 1) - srcBottom : 0,
                                            dstBottom > dh - 1 ? (dh - 1) - dstBottom : 0);

    // Start and position move by the same amount, which keeps source pixels paired with the same
    // destination pixels. The right and bottom cuts are zero or negative, so they are added too.
    srcLeft += leftCut;
    dstX += leftCut;
    srcTop += topCut;
    dstY += topCut;
    srcRight += rightCut;
    srcBottom += bottomCut;
    // Rectangles that miss an image end up inverted: 8 columns at dstX = -20 become 20..7, a width
    // of -12, and the result is false.
    return srcRight - srcLeft + 1 > 0 && srcBottom - srcTop + 1 > 0;
}

bool clipBlitRectToImages(const Image32& dst, std::int32_t& dstX, std::int32_t& dstY, const Image32& src,
                          std::int32_t& srcLeft, std::int32_t& srcTop, std::int32_t& srcRight,
                          std::int32_t& srcBottom) {
    return clipBlitRect(dst.width, dst.height, dstX, dstY, src.width, src.height, srcLeft, srcTop, srcRight,
                        srcBottom);
}

bool centreBlitRect(std::int32_t dw, std::int32_t dh, std::int32_t& dstX, std::int32_t& dstY, std::int32_t sw,
                    std::int32_t sh, std::int32_t& srcLeft, std::int32_t& srcTop, std::int32_t& srcRight,
                    std::int32_t& srcBottom) {
    srcLeft = 0;
    srcTop = 0;
    srcRight = sw - 1;
    srcBottom = sh - 1;
    // The halves are truncated separately: a width of 7 in 10 starts at 5 - 3 = 2, not at 3 / 2 =
    // 1. A source of 10 on a destination of 4 starts at -3, and clipping then keeps its columns
    // 3..6.
    dstX = dw / 2 - sw / 2;
    dstY = dh / 2 - sh / 2;
    return clipBlitRect(dw, dh, dstX, dstY, sw, sh, srcLeft, srcTop, srcRight, srcBottom);
}

bool centreBlitRectToImages(const Image32& dst, std::int32_t& dstX, std::int32_t& dstY, const Image32& src,
                            std::int32_t& srcLeft, std::int32_t& srcTop, std::int32_t& srcRight,
                            std::int32_t& srcBottom) {
    return centreBlitRect(dst.width, dst.height, dstX, dstY, src.width, src.height, srcLeft, srcTop, srcRight,
                          srcBottom);
}

void copyRect(Image32& dst, std::int32_t dstX, std::int32_t dstY, const Image32& src, std::int32_t srcLeft,
              std::int32_t srcTop, std::int32_t srcRight, std::int32_t srcBottom) {
    if (srcBottom < srcTop) return;
    const std::int32_t count = srcRight - srcLeft + 1;
    // A negative count must not reach the conversion to size_t, where it would become a huge
    // length.
    if (count <= 0) return;
    const std::size_t bytes = static_cast<std::size_t>(count) * sizeof(std::uint32_t);
    for (std::int32_t y = srcTop; y <= srcBottom; ++y) {
        // memmove allows the source and destination spans of a row to overlap, as they can when
        // both are the same image.
        std::memmove(dst.row(dstY + (y - srcTop)) + dstX, src.row(y) + srcLeft, bytes);
    }
}

void copyRectClipped(Image32& dst, std::int32_t dstX, std::int32_t dstY, const Image32& src,
                     std::int32_t srcLeft, std::int32_t srcTop, std::int32_t srcRight,
                     std::int32_t srcBottom) {
    // Clipping writes to this function's own copies of the coordinates, and an empty result skips
    // the copy.
    if (clipBlitRectToImages(dst, dstX, dstY, src, srcLeft, srcTop, srcRight, srcBottom)) {
        copyRect(dst, dstX, dstY, src, srcLeft, srcTop, srcRight, srcBottom);
    }
}

void blendHalfRect(Image32& dst, std::int32_t dstX, std::int32_t dstY, const Image32& src,
                   std::int32_t srcLeft, std::int32_t srcTop, std::int32_t srcRight, std::int32_t srcBottom) {
    if (srcBottom < srcTop) return;
    const std::int32_t count = srcRight - srcLeft + 1;
    for (std::int32_t y = srcTop; y <= srcBottom; ++y) {
        std::uint32_t* d = dst.row(dstY + (y - srcTop)) + dstX;
        const std::uint32_t* s = src.row(y) + srcLeft;
        // The halves and the destination's odd bit add up to at most 127 + 127 + 1 = 255, so
        // channels do not carry into each other. Source 51 over destination 100 gives 25 + 50 =
        // 75; source 50 over 101 gives 25 + 50 + 1 = 76. A count of zero or less writes nothing.
        for (std::int32_t x = 0; x < count; ++x) d[x] = blendHalfPixel(d[x], s[x]);
    }
}

void blendHalfRectClipped(Image32& dst, std::int32_t dstX, std::int32_t dstY, const Image32& src,
                          std::int32_t srcLeft, std::int32_t srcTop, std::int32_t srcRight,
                          std::int32_t srcBottom) {
    if (clipBlitRectToImages(dst, dstX, dstY, src, srcLeft, srcTop, srcRight, srcBottom)) {
        blendHalfRect(dst, dstX, dstY, src, srcLeft, srcTop, srcRight, srcBottom);
    }
}

namespace {

// Brings an offset into 0 .. period - 1 (period = twice the source size).
std::int32_t normaliseOffset(std::int32_t offset, std::int32_t period) {
    // Offset -3 with period 10 becomes 7. The negation is done in 64 bits because the lowest
    // 32-bit value has no positive counterpart.
    if (offset < 0)
        offset = period - static_cast<std::int32_t>((-static_cast<std::int64_t>(offset)) % period);
    // Also catches negative multiples of the period: -10 with period 10 comes out of the step
    // above as 10 and becomes 0 here.
    if (offset >= period) offset %= period;
    return offset;
}

// Coordinate t of the mirrored tiling mapped into 0 .. size - 1.
std::int32_t mirrorCoordinate(std::int32_t t, std::int32_t size) {
    // Expects t of zero or more. With size 5, t = 4 and t = 5 both map to 4 and t = 7 maps to 2:
    // the edge pixel repeats where a copy meets its mirror image.
    const std::int32_t copy = t / size;
    const std::int32_t within = t % size;
    return (copy % 2 == 0) ? within : size - 1 - within;
}

}  // namespace

void tileMirrored(Image32& dst, const Image32& src, std::int32_t offsetX, std::int32_t offsetY) {
    const std::int32_t sw = src.width;
    const std::int32_t sh = src.height;
    if (sw <= 0 || sh <= 0 || dst.width <= 0 || dst.height <= 0) return;
    // The pattern repeats after one plain and one mirrored copy, hence a period of twice the size.
    offsetX = normaliseOffset(offsetX, 2 * sw);
    offsetY = normaliseOffset(offsetY, 2 * sh);

    for (std::int32_t y = 0; y < dst.height; ++y) {
        // Vertical mirroring is settled here by choosing the source row, leaving the loop below to
        // deal with columns.
        const std::uint32_t* srcRow = src.row(mirrorCoordinate(offsetY + y, sh));
        std::uint32_t* out = dst.row(y);
        std::int32_t x = 0;
        std::int64_t t = offsetX;  // position in the tiling; the row's runs end at copy edges
        while (x < dst.width) {
            const std::int32_t within = static_cast<std::int32_t>(t % sw);
            const bool mirrored = ((t / sw) % 2) != 0;
            // A run stops at the copy's edge or the row's end. With sw = 4, offsetX = 6 and a
            // destination 5 wide, the first run is 2 pixels of a mirrored copy, source columns 1
            // and 0; the next is 3 plain ones, columns 0, 1 and 2.
            const std::int32_t run = std::min(sw - within, dst.width - x);
            if (!mirrored) {
                // memcpy requires that source and destination do not overlap, so they must be
                // different images.
                std::memcpy(out + x, srcRow + within, static_cast<std::size_t>(run) * sizeof(std::uint32_t));
            } else {
                // Mirrored copies are read backwards, starting as far from the right edge as the
                // run starts from the left of its copy.
                const std::uint32_t* from = srcRow + (sw - 1 - within);
                for (std::int32_t k = 0; k < run; ++k) out[x + k] = *(from - k);
            }
            x += run;
            t += run;
        }
    }
}
