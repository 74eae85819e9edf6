// One output row nearest-sampled from a row of pixels in the same layout, through a column
// table: the painter's stretch once the source row is in the output's layout. Where the
// processor has 256-bit lanes, 32-bit and 16-bit rows are formed eight output pixels at a time
// (the source pixels those eight show, loaded at once and spread across the lanes); the result
// is the same, byte for byte, as the pixel-by-pixel form.
#pragma once

#include <cstdint>
#include <vector>

namespace portable {

// Which source pixel each output pixel of a row shows, worked out once for all the rows of a
// step that are sampled alike.
struct RowSampling {
    const int* columns = nullptr;  // per output pixel the source pixel it shows, never decreasing
    int count = 0;                 // output pixels
    // How many pixels from the row's first may be read: at least one past the largest column.
    // The wide form reads up to eight pixels from a column in one load, never beyond this.
    int readable = 0;
    // The wide form: per output pixel its column less the column of the first pixel of its
    // eight, and how many leading eights show neighbouring pixels that may be read at once.
    const int* lanes = nullptr;
    int nearEights = 0;
};

// Fills `lanes` (grown to `count`; false without memory for it) and `nearEights` of `sampling`
// for the wide form.
bool planWideSampling(RowSampling& sampling, std::vector<int>& lanes);

// Writes sampling.count pixels of `bytes` bytes (1 to 4) to `out`, pixel i taken from source
// pixel sampling.columns[i] of `pixels`; nothing past them. `wideLanes`: use the 256-bit form
// where there is one (ask processorHasWideLanes first; the sampling must be planned for it).
void stretchRow(const std::uint8_t* pixels, const RowSampling& sampling, int bytes, std::uint8_t* out,
                bool wideLanes);

}  // namespace portable
