// A frame as the display holds it when the host composes frames itself: the steps drawn onto a
// display surface since its content was last wholly replaced, in order, each reading the memory
// of an ordinary surface. A host paints them straight into what the window system shows (or
// uploads their sources and lets the GPU draw them), so no display-sized copy of the frame is
// made in memory first.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/portable/hosts/pixel_layout.h"
#include "platform/portable/types.h"

namespace portable {

// A read-only view of pixels in one layout (rows `pitch` bytes apart).
struct PixelView {
    const std::uint8_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    int pitch = 0;
    PixelLayout layout = PixelLayout::Xrgb8888;
    const std::uint32_t* palette = nullptr;  // 256 entries 0x00RRGGBB for Palette8
};

struct FrameStep {
    enum class Kind : std::uint8_t {
        Junk,  // what fresh or restored surface memory holds: the layer's stripes
        Fill,  // one native pixel value
        Copy,  // pixels of a source surface, stretched from srcRect to dstRect
    };
    Kind kind = Kind::Junk;
    // The display pixels the step writes (clipped to the surface and to any clipper).
    RECT clip{0, 0, 0, 0};
    // Copy: the whole destination rectangle, whose ratio to srcRect gives the stretch (it may
    // reach outside clip). Junk: the rectangle of the surface whose memory the stripes were in.
    RECT dstRect{0, 0, 0, 0};
    RECT srcRect{0, 0, 0, 0};
    PixelView source;  // Copy: the source's memory (its layout is the frame's)
    // Copy: which surface and which state of its pixels, for hosts that keep uploaded copies.
    std::uint64_t sourceId = 0;
    std::uint64_t sourceVersion = 0;
    bool keyed = false;  // Copy: source pixels from keyLow to keyHigh are left out
    DWORD keyLow = 0;
    DWORD keyHigh = 0;
    DWORD fillValue = 0;  // Fill

    bool opaque() const { return kind != Kind::Copy || !keyed; }
};

// One presented display surface: its size and layout, and the steps that make its pixels.
struct ComposedFrame {
    int width = 0;
    int height = 0;
    PixelLayout layout = PixelLayout::Xrgb8888;
    const std::uint32_t* palette = nullptr;  // for Palette8
    const FrameStep* steps = nullptr;
    std::size_t stepCount = 0;
};

}  // namespace portable
