// BlockRect: an inclusive pixel rectangle (x0..x1, y0..y1) of one block.
#pragma once

struct BlockRect {
    int x0, y0, x1, y1;
};
