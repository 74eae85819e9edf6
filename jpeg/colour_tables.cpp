/*
 * Precomputes the chroma products for all 256 sample values, so converting a pixel takes lookups,
 * sums and one shift.
 */
#include "jpeg/colour_tables.h"

void buildColourTables(ColourTables& tables) {
    using namespace colour_weights;
    for (int i = 0; i < 256; ++i) {
        const std::int32_t c = i - 128;
        tables.crToRed[i] = (crToRed * c + half) >> 16;
        tables.cbToBlue[i] = (cbToBlue * c + half) >> 16;
        // Green's two entries stay unshifted and share one half, so their sum is rounded once.
        tables.crToGreen[i] = crToGreen * c;
        tables.cbToGreen[i] = cbToGreen * c + half;
    }
}
