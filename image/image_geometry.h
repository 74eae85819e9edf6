// Rectangle operations between two images. Source rectangles are inclusive
// (srcLeft..srcRight, srcTop..srcBottom); (dstX, dstY) receives the source's top-left pixel.
// The unclipped operations trust that both rectangles lie inside their images.
#pragma once

#include <cstdint>

class Image32;

// Clips a source rectangle and its destination position against both images' sizes.
// Returns whether anything is left; the values stay adjusted either way (unchanged when the
// rectangle was empty to begin with).
bool clipBlitRect(std::int32_t dstWidth, std::int32_t dstHeight, std::int32_t& dstX, std::int32_t& dstY,
                  std::int32_t srcWidth, std::int32_t srcHeight, std::int32_t& srcLeft, std::int32_t& srcTop,
                  std::int32_t& srcRight, std::int32_t& srcBottom);
bool clipBlitRectToImages(const Image32& dst, std::int32_t& dstX, std::int32_t& dstY, const Image32& src,
                          std::int32_t& srcLeft, std::int32_t& srcTop, std::int32_t& srcRight,
                          std::int32_t& srcBottom);

// Places the whole source centred on the destination, then clips.
bool centreBlitRect(std::int32_t dstWidth, std::int32_t dstHeight, std::int32_t& dstX, std::int32_t& dstY,
                    std::int32_t srcWidth, std::int32_t srcHeight, std::int32_t& srcLeft,
                    std::int32_t& srcTop, std::int32_t& srcRight, std::int32_t& srcBottom);
bool centreBlitRectToImages(const Image32& dst, std::int32_t& dstX, std::int32_t& dstY, const Image32& src,
                            std::int32_t& srcLeft, std::int32_t& srcTop, std::int32_t& srcRight,
                            std::int32_t& srcBottom);

void copyRect(Image32& dst, std::int32_t dstX, std::int32_t dstY, const Image32& src, std::int32_t srcLeft,
              std::int32_t srcTop, std::int32_t srcRight, std::int32_t srcBottom);
void copyRectClipped(Image32& dst, std::int32_t dstX, std::int32_t dstY, const Image32& src,
                     std::int32_t srcLeft, std::int32_t srcTop, std::int32_t srcRight,
                     std::int32_t srcBottom);

// 50 % average per channel: floor(s/2) + ceil(d/2), the destination's odd bit decides rounding.
void blendHalfRect(Image32& dst, std::int32_t dstX, std::int32_t dstY, const Image32& src,
                   std::int32_t srcLeft, std::int32_t srcTop, std::int32_t srcRight, std::int32_t srcBottom);
void blendHalfRectClipped(Image32& dst, std::int32_t dstX, std::int32_t dstY, const Image32& src,
                          std::int32_t srcLeft, std::int32_t srcTop, std::int32_t srcRight,
                          std::int32_t srcBottom);

// One pixel of the half blend, d the destination and s the source.
inline std::uint32_t blendHalfPixel(std::uint32_t d, std::uint32_t s) {
    return ((s >> 1) & 0x7F7F7Fu) + ((d >> 1) & 0x7F7F7Fu) + (d & 0x010101u);
}

// Fills the whole destination from the source tiled over the plane with every odd copy mirrored,
// starting at (offsetX, offsetY) of that tiling. The source must not be empty.
void tileMirrored(Image32& dst, const Image32& src, std::int32_t offsetX, std::int32_t offsetY);
