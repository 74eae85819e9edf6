// The output side: layout choice and buffers, reconstruction of each MCU row into samples, and
// the forming of output rows.
#include "jpeg/jpeg_output.h"

#include <cstring>

#include "jpeg/accurate_idct.h"
#include "jpeg/decode_failure.h"
#include "jpeg/fast_idct.h"
#include "jpeg/fast_idct_pair.h"
#include "jpeg/jpeg_decoder.h"
#include "jpeg/jpeg_errors.h"
#include "shared/processor_lanes.h"

// Needs the frame header to be parsed already. The sizes build on each other: layout first, then
// MCU counts, then the buffers taken from the pool.
void JpegDecoder::setUpOutput() {
    if (frame_.componentCount != 1 && frame_.componentCount != 3) {
        raiseDecodeFailure(JpegError::badComponentCount);
    }
    // A zero factor in a one-component frame would divide by zero in the scan geometry.
    if (frame_.componentCount == 1 && (frame_.components[0].hSamp == 0 || frame_.components[0].vSamp == 0)) {
        raiseDecodeFailure(JpegError::zeroSamplingFactor);
    }
    std::int32_t hSamp[maxComponents];
    std::int32_t vSamp[maxComponents];
    for (int c = 0; c < frame_.componentCount; ++c) {
        hSamp[c] = frame_.components[c].hSamp;
        vSamp[c] = frame_.components[c].vSamp;
    }
    if (!chooseOutputLayout(frame_.componentCount, hSamp, vSamp, output_.layout)) {
        raiseDecodeFailure(JpegError::unsupportedSampling);
    }
    // Rounds up so that a partial MCU at the right or bottom edge counts as a whole one: a width
    // of 100 with 16-pixel MCUs gives 115 / 16 = 7.
    output_.mcusPerRow = (frame_.width + output_.layout.mcuWidth - 1) / output_.layout.mcuWidth;
    output_.mcuRows = (frame_.height + output_.layout.mcuHeight - 1) / output_.layout.mcuHeight;
    output_.pixelStride = output_.layout.pixelStride;
    output_.rowBytes = output_.pixelStride * frame_.width;
    // Row forming is told the number of MCUs, not the width, so the buffers need room beyond the
    // visible pixels: at width 100 and 3 bytes a pixel, rowBytes is 300 and this is 336.
    output_.paddedRowBytes = output_.pixelStride * ((frame_.width + 15) / 16 * 16);

    output_.rowBuffer1 = static_cast<std::uint8_t*>(pool_.take(static_cast<std::size_t>(output_.paddedRowBytes) + 8));
    output_.rowBuffer2 = static_cast<std::uint8_t*>(pool_.take(static_cast<std::size_t>(output_.paddedRowBytes) + 8));

    output_.blocksPerMcuRow = output_.layout.blocksPerMcu * output_.mcusPerRow;
    // Checked before the buffers below are sized from this count. A picture 8192 wide with
    // 16-pixel MCUs of 6 blocks has 512 x 6 = 3072 and passes.
    if (output_.blocksPerMcuRow > JpegOutput::maxBlocksPerMcuRow) {
        raiseDecodeFailure(JpegError::blockOutOfRange);
    }
    // 128 bytes hold one block's 64 coefficients of 2 bytes.
    coefficientRow_.coefficients = static_cast<std::int16_t*>(pool_.take(static_cast<std::size_t>(output_.blocksPerMcuRow) * 128 + 8));
    coefficientRow_.coefficientExtent = static_cast<std::int32_t*>(pool_.take(static_cast<std::size_t>(output_.blocksPerMcuRow) * sizeof(std::int32_t)));
    coefficientRow_.blockCoefficients = static_cast<const std::int16_t**>(pool_.take(static_cast<std::size_t>(output_.blocksPerMcuRow) * sizeof(std::int16_t*)));
    for (int b = 0; b < output_.blocksPerMcuRow; ++b) {
        // Starts from the cautious case, a block that may have values anywhere, with its pointer
        // on its own slot of the buffer. copyProgressiveMcuRow may later point it into a plane
        // instead.
        coefficientRow_.coefficientExtent[b] = 64;
        coefficientRow_.blockCoefficients[b] = coefficientRow_.coefficients + b * 64;
    }
    output_.samples = static_cast<std::uint8_t*>(pool_.take(static_cast<std::size_t>(output_.blocksPerMcuRow) * 64 + 8));

    output_.rowsLeft = frame_.height;
    // Zero makes the first produceRow call decode an MCU row.
    output_.rowsInBuffer = 0;
    output_.colour = static_cast<ColourTables*>(pool_.take(sizeof(ColourTables)));
    output_.wideLanes = processorHasWideLanes();
    buildColourTables(*output_.colour);
}

// Fills samples so that block n starts at n * 64. With scaledDequant_ set, the transform is given
// the quantisation tables; otherwise it gets none, so the coefficients must be dequantised before
// they arrive here.
void JpegDecoder::reconstructMcuRow() {
    // A block whose extent is 1 holds nothing but its DC: a sequential decode that ended right
    // after it, or a plane block without AC values.
    if (scaledDequant_) {
        reconstructFast();
        return;
    }
    // The transform is handed a copy, which leaves the coefficient row unchanged.
    std::int16_t scratch[64];
    for (int block = 0; block < output_.blocksPerMcuRow; ++block) {
        const std::int16_t* source = coefficientRow_.blockCoefficients[block];
        if (coefficientRow_.coefficientExtent[block] == 1) {
            std::memset(output_.samples + block * 64, accurateDcOnlySample(source[0]), 64);
            continue;
        }
        for (int i = 0; i < 64; ++i) {
            scratch[i] = source[i];
        }
        accurateInverseDct(scratch, output_.samples + block * 64);
    }
}

void JpegDecoder::reconstructFast() {
    const std::int16_t* quant[3] = {};
    for (int c = 0; c < frame_.componentCount && c < 3; ++c) {
        quant[c] = tables_.quantTables[frame_.components[c].quantSelector];
    }
    // Resolves the table once for each block position in the MCU, since the pattern repeats in
    // every MCU.
    const std::int16_t* blockQuant[6];
    for (int b = 0; b < output_.layout.blocksPerMcu; ++b) {
        blockQuant[b] = quant[layoutBlockComponent(output_.layout.layout, b)];
    }
    // Blocks that need the transform go in pairs; a block left over at the end goes alone.
    int waiting = -1;
    // Kept with the waiting block because its partner may belong to another component and use a
    // different table. A pair can also span two MCUs.
    const std::int16_t* waitingQuant = nullptr;
    int block = 0;
    for (int mcu = 0; mcu < output_.mcusPerRow; ++mcu) {
        for (int b = 0; b < output_.layout.blocksPerMcu; ++b, ++block) {
            const std::int16_t* table = blockQuant[b];
            const std::int16_t* coefficients = coefficientRow_.blockCoefficients[block];
            std::uint8_t* out = output_.samples + block * 64;
            if (coefficientRow_.coefficientExtent[block] == 1) {
                // Without AC values the 64 samples are equal. The block is filled at once and
                // leaves a waiting block alone: if block 1 is such a block, block 0 pairs with
                // block 2.
                std::memset(out, fastDcOnlySample(coefficients[0], table[0]), 64);
                continue;
            }
            if (waiting < 0) {
                waiting = block;
                waitingQuant = table;
                continue;
            }
            fastInverseDctPair(coefficientRow_.blockCoefficients[waiting], waitingQuant, output_.samples + waiting * 64, coefficients, table, out,
                               output_.wideLanes);
            waiting = -1;
        }
    }
    // An odd number of transformed blocks leaves one here; skipping it would show stale samples in
    // its place.
    if (waiting >= 0) {
        std::uint8_t* out = output_.samples + waiting * 64;
        std::uint8_t* const rows[8] = {out, out + 8, out + 16, out + 24, out + 32, out + 40, out + 48, out + 56};
        fastInverseDct(coefficientRow_.blockCoefficients[waiting], waitingQuant, rows);
    }
}

// Returns one output row per call, top to bottom, and decodes a new MCU row when the last is used
// up. The pointer refers to a decoder buffer that later calls overwrite, so the row must be used
// before the next call. Call it only while rowsLeft is above 0.
const std::uint8_t* JpegDecoder::produceRow() {
    if (output_.rowsInBuffer == 0) {
        if (planes_.inUse) {
            copyProgressiveMcuRow();
        } else {
            decodeMcuRow();
        }
        // rowsLeft still includes the MCU row just fetched, so this holds for the last one: with
        // height 20 and 16-row MCUs, 20 fails and 4 passes. finishImage must leave the
        // coefficients and tables usable, as reconstruction follows it.
        if (output_.rowsLeft <= output_.layout.mcuHeight) {
            finishImage();
        }
        reconstructMcuRow();
        output_.rowsInBuffer = output_.layout.mcuHeight;
    }
    // Row number within the MCU row, from 0: with 16 rows and 13 still in the buffer, r is 3.
    const int r = output_.layout.mcuHeight - output_.rowsInBuffer;
    // In these two layouts the call for an even r also provides the row after it, so an odd r just
    // returns rowBuffer2.
    const bool pairs = output_.layout.layout == 3 || output_.layout.layout == 4;
    const std::uint8_t* row = output_.rowBuffer1;
    if (!pairs) {
        formRows(output_.layout, *output_.colour, output_.samples, output_.mcusPerRow, r, output_.rowBuffer1, output_.rowBuffer2, output_.wideLanes);
    } else if ((r & 1) == 0) {
        formRows(output_.layout, *output_.colour, output_.samples, output_.mcusPerRow, r, output_.rowBuffer1, output_.rowBuffer2, output_.wideLanes);
    } else {
        row = output_.rowBuffer2;
    }
    --output_.rowsInBuffer;
    --output_.rowsLeft;
    if (output_.rowsLeft == 0) {
        // Drops the padding rows below the picture: at height 20 with 16-row MCUs, 12 rows of the
        // second MCU row are never returned.
        output_.rowsInBuffer = 0;
    }
    return row;
}
