#include "jpeg/colour_tables.h"

void buildColourTables(ColourTables& tables) {
    for (int i = 0; i < 256; ++i) {
        const std::int32_t c = i - 128;
        tables.crToRed[i] = (91882 * c + 32768) >> 16;
        tables.cbToBlue[i] = (116130 * c + 32768) >> 16;
        tables.crToGreen[i] = -46802 * c;
        tables.cbToGreen[i] = -22554 * c + 32768;
    }
}
