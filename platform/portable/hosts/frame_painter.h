// Paints the steps of a composed frame into pixel memory in one pass: each step's source pixels
// are sampled, converted to the output's layout and written where they show, the display's area
// scaled onto the output's placement on the way. The layer uses it to turn steps back into a
// surface's memory; hosts use it to paint a frame straight into a window's framebuffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/portable/hosts/frame_steps.h"
#include "platform/portable/hosts/pixel_layout.h"

namespace portable {

struct PaintTarget {
    std::uint8_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    int pitch = 0;
    PixelLayout layout = PixelLayout::Xrgb8888;
    // Where the display's whole area (0, 0, frame width, frame height) lands in the output; its
    // size against the frame's gives the scale (nearest sampling). Output pixels outside it, or
    // outside the output, are not written.
    RECT place{0, 0, 0, 0};
};

// Column and row tables reused between frames, so that painting allocates nothing once warm,
// and the forms the rows are painted in.
struct PaintScratch {
    PaintScratch();

    std::vector<int> columns;
    std::vector<int> lanes;               // the columns as the wide stretch reads them (row_stretch.h)
    std::vector<std::uint8_t> row;        // one output row, formed once for every row that shows it
    std::vector<std::uint8_t> converted;  // a source row in the output's layout, before it is stretched
    // Rows are formed on 256-bit lanes where the processor has them, and a paint that writes at
    // least `streamedFrom` bytes writes them with streaming stores (see row_writes.h). Every
    // form paints the same bytes; tests choose each in turn.
    bool wideLanes;
    std::size_t streamedFrom;
};

// Paints the part of `frame` inside display rectangle `area`. Steps hidden by a later opaque
// step are skipped, and a step partly hidden by one is painted around it, so that most output
// pixels are written once. False when the output cannot take the frame's layout (an 8-bit
// palette output for a frame of another layout) or a step could not be painted for want of
// memory for its tables; nothing is thrown.
bool paintFrame(const ComposedFrame& frame, const RECT& area, const PaintTarget& out, PaintScratch& scratch);

// The output rectangle that display rectangle `area` covers through `out.place` (not clipped to
// the output).
RECT outputRect(const ComposedFrame& frame, const RECT& area, const PaintTarget& out);

}  // namespace portable
