// The five output layouts and the forming of output rows from one MCU row of 8x8 sample blocks:
// chroma upsampling by replication, YCbCr to RGB, or the grey copy.
#pragma once

#include <cstdint>

#include "jpeg/colour_tables.h"

//  layout | frame                  | MCU    | blocks per MCU, in order
//  0      | 1 component            | 8x8    | Y
//  1      | 3 components, Y 1x1    | 8x8    | Y, Cb, Cr
//  2      | 3 components, Y 2x1    | 16x8   | Y left, Y right, Cb, Cr
//  3      | 3 components, Y 1x2    | 8x16   | Y top, Y bottom, Cb, Cr
//  4      | 3 components, Y 2x2    | 16x16  | Y TL, Y TR, Y BL, Y BR, Cb, Cr
struct OutputLayout {
    int layout;
    int mcuWidth;
    int mcuHeight;
    int blocksPerMcu;
    int pixelStride;
};

// The layout of a frame, or false when its sampling is not one of the five. hSamp/vSamp of
// component 0 decide for three components; Cb and Cr must be 1x1.
bool chooseOutputLayout(int componentCount, const std::int32_t* hSamp, const std::int32_t* vSamp, OutputLayout& out);

// The frame component of block b of an MCU in the given layout.
int layoutBlockComponent(int layout, int block);

// Forms row r (0 .. mcuHeight - 1) of the MCU row held in `samples` (64 bytes per block, MCUs in
// order). Layouts 3 and 4 form rows r and r + 1 (r even) into row1 and row2. With `wide` (only
// where processorHasWideLanes) layouts 2 and 4 run on 256-bit lanes; the rows are the same.
void formRows(const OutputLayout& layout, const ColourTables& colour, const std::uint8_t* samples, int mcusPerRow,
              int r, std::uint8_t* row1, std::uint8_t* row2, bool wide);
