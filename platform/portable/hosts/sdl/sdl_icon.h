// Reading one picture out of an icon resource (.ico bytes) for the window's icon: the directory,
// then the chosen entry's device-independent bitmap (32-bit with alpha, or 24-bit with its
// transparency mask). Entries stored as PNG are passed over. Every offset and size is checked
// against the resource's length before it is read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace portable::sdl {

struct IconImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;  // 0xAARRGGBB, top row first
};

// Picks the readable entry whose width is closest to `preferredSize` (the larger one on a tie)
// and decodes it into `out`. False, with `out` untouched, when no entry can be read.
bool decodeIcon(const unsigned char* data, std::size_t size, int preferredSize, IconImage& out);

}  // namespace portable::sdl
