// Conversion of the presented part of the primary surface (any pixel layout) into 32-bit
// 0x00RRGGBB rows, the format of the host's streaming texture.
#pragma once

#include <cstdint>

#include "platform/portable/host.h"

namespace portable::sdl {

// `area` clipped to the view: the part of the primary that can be read.
RECT clipToView(const PixelView& view, const RECT& area);

// Writes the pixels of `area` (already clipped) row by row into `out`, whose rows are
// `outPitch` bytes apart. A Palette8 view without a palette uses the host's fixed palette.
void convertToXrgb(const PixelView& view, const RECT& area, std::uint8_t* out, int outPitch);

}  // namespace portable::sdl
