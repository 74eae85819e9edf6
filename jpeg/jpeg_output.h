// The output side of the decoder, set up by jpeg_output.cpp when the decoder starts: the layout
// and its buffers, where each MCU row is reconstructed into samples and formed into rows; and the
// coefficient row that hands one MCU row's coefficients from the entropy decoding to the
// reconstruction.
#pragma once

#include <cstdint>

#include "jpeg/colour_tables.h"
#include "jpeg/output_layout.h"

struct JpegOutput {
    static constexpr int maxBlocksPerMcuRow = 6144;

    OutputLayout layout = {};
    std::int32_t mcusPerRow = 0;
    std::int32_t mcuRows = 0;
    std::int32_t blocksPerMcuRow = 0;
    std::int32_t pixelStride = 0;
    std::int32_t rowBytes = 0;
    std::int32_t paddedRowBytes = 0;
    std::uint8_t* rowBuffer1 = nullptr;
    std::uint8_t* rowBuffer2 = nullptr;
    std::uint8_t* samples = nullptr;  // blocksPerMcuRow blocks of 8x8 samples
    ColourTables* colour = nullptr;
    bool wideLanes = false;  // the transform and the row forming run on 256-bit lanes
    std::int32_t rowsLeft = 0;
    std::int32_t rowsInBuffer = 0;

    // Forgets the buffers held in the decoder's pool once it has freed them; the layout and the
    // sizes stay.
    void forgetPoolBlocks() {
        rowBuffer1 = rowBuffer2 = samples = nullptr;
        colour = nullptr;
    }
};

// One MCU row's coefficients: written by the sequential decoding (decodeMcuRow) or copied out of
// the planes (copyProgressiveMcuRow), read by the reconstruction.
struct JpegCoefficientRow {
    std::int16_t* coefficients = nullptr;  // blocksPerMcuRow blocks of 64, natural order
    // Per block of the MCU row: the coefficients reconstruction reads; the buffer above, or a
    // block of the planes (fast path) that needs no copy.
    const std::int16_t** blockCoefficients = nullptr;
    std::int32_t* coefficientExtent = nullptr;  // per block: leading zig-zag positions that may be non-zero

    // Forgets the buffers held in the decoder's pool once it has freed them.
    void forgetPoolBlocks() {
        coefficients = nullptr;
        coefficientExtent = nullptr;
        blockCoefficients = nullptr;
    }
};
